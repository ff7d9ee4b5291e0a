#pragma once
// How a collider's surface answers a contact. A contact combines the two colliders' values; of
// the two combine rules the one listed later in `Combine` wins (Maximum over Multiply over ...).
namespace korvane {

struct PhysicsMaterial {
  enum class Combine { Average, Minimum, Multiply, Maximum };

  float bounciness = 0;  // 0 keeps no speed along the normal, 1 keeps all of it
  float friction = 0.6f;  // Coulomb coefficient along the surface
  Combine bounceCombine = Combine::Average;
  Combine frictionCombine = Combine::Average;

  bool operator==(const PhysicsMaterial&) const = default;
};

}  // namespace korvane
