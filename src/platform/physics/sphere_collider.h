#pragma once
// A sphere; in the plane it is the circle of the same radius.
#include "platform/physics/collider.h"

namespace korvane {

class SphereCollider final : public Collider {
  KORVANE_COMPONENT(SphereCollider)

 public:
  // Local units; the largest of the object's x and y scale applies.
  float radius() const { return radius_; }
  void SetRadius(float radius);  // >= 0

  Shape LocalShape() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace korvane
