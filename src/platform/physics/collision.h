#pragma once
// What a contact call hands to the components of each object involved. Everything is seen from
// the receiving side: `collider` is the other collider, and each normal points from the other
// collider towards the receiving one.
#include <array>
#include <span>

#include "platform/core/math.h"

namespace korvane {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vector3 point;      // world position, in the plane z = 0
  Vector3 normal;     // unit, from otherCollider towards thisCollider
  float separation = 0;  // negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider; never null in a delivered call
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other collider's body, null for a static collider
  std::array<ContactPoint, 2> points{};
  int contactCount = 0;

  std::span<const ContactPoint> contacts() const { return {points.data(), static_cast<size_t>(contactCount)}; }
  // The first point is the one the game's contact rules look at. An index outside the points
  // logs an error and gives the first point.
  const ContactPoint& GetContact(int index) const;
};

}  // namespace korvane
