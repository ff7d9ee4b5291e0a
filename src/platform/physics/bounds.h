#pragma once
// An axis-aligned box in world units, such as a collider's extent in the world.
#include "platform/core/math.h"

namespace korvane {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size on each axis

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
};

}  // namespace korvane
