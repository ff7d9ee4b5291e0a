#pragma once
// A box; in the plane it is the rectangle of its x and y size, turned with the object.
#include "platform/physics/collider.h"

namespace korvane {

class BoxCollider final : public Collider {
  KORVANE_COMPONENT(BoxCollider)

 public:
  // Local units, scaled by the object's scale. A size of 0 on x or y is kept and reaches the
  // simulation as a sliver (a depth of 0 is the usual case: the play field is flat).
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size);  // each >= 0

  Shape LocalShape() const override;

 private:
  Vector3 size_{1, 1, 1};
};

}  // namespace korvane
