/*
 * Checks the radius, reports each accepted change through ShapeChanged, and describes the sphere
 * to its users by diameter.
 */
#include "platform/physics/sphere_collider.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace korvane {

void SphereCollider::SetRadius(float radius) {
  if (!(radius >= 0) || !std::isfinite(radius)) {
    Log::Error("SphereCollider.radius must be 0 or more, not " + std::to_string(radius) + "; it stays " +
               std::to_string(radius_));
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

Collider::Shape SphereCollider::LocalShape() const {
  // Sizes are full widths: a radius of 0.5 gives 1.
  float d = 2.0f * radius_;
  return {Shape::Kind::Sphere, center(), {d, d, d}};
}

}  // namespace korvane
