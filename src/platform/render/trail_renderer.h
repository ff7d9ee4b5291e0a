#pragma once
// A streak behind a moving object: the positions it passed through during the last `time`
// seconds of game time, drawn as a ribbon from the object's current position (gradient
// time 0, `startWidth`) to the oldest point (time 1, `endWidth`).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reserved_list.h"
#include "platform/render/gradient.h"
#include "platform/render/material.h"

namespace korvane {

class TrailRenderer : public Component {
  KORVANE_COMPONENT(TrailRenderer)
 public:
  DrawRole drawRole() const override { return DrawRole::Trail; }
  float time = 0.4f;               // seconds a point stays
  float startWidth = 0.3f;         // world units
  float endWidth = 0.0f;
  float minVertexDistance = 0.1f;  // world units moved before a new point is kept
  bool emitting = true;
  Gradient colorGradient;
  int sortingOrder = 0;
  Ref<Material> material;

  // Forgets every recorded point, so that no streak is drawn from an earlier position.
  void Clear() { points_.items.clear(); }
  int positionCount() const { return static_cast<int>(points_.items.size()); }
  Vector3 GetPosition(int index) const { return points_.items[static_cast<size_t>(index)].position; }
  // Drops points older than `time`; the renderer calls it before drawing.
  void Expire();

  struct Point {
    Vector3 position;
    double bornAt;  // game time
  };
  // Newest first.
  const std::vector<Point>& points() const { return points_.items; }

 protected:
  void LateUpdate() override;

 private:
  ReservedList<Point, 64> points_;
};

}  // namespace korvane
