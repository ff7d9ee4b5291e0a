/*
 * Accepts a box size only if finite and non-negative, and reports it unscaled with the centre.
 */
#include "platform/physics/box_collider.h"

namespace korvane {

void BoxCollider::SetSize(Vector3 size) {
  if (!CheckFinite("BoxCollider.size", size, true)) return;
  size_ = size;
  ShapeChanged();
}

Collider::Shape BoxCollider::LocalShape() const { return {Shape::Kind::Box, center(), size_}; }

}  // namespace korvane
