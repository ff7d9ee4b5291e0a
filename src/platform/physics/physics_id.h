#pragma once
// What a physics component holds instead of a pointer into the simulation: a slot index and the
// slot's generation. A freed slot moves its generation on, so an old id finds nothing.
#include <cstdint>

namespace korvane {

struct PhysicsId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means null
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const PhysicsId&) const = default;
};

}  // namespace korvane
