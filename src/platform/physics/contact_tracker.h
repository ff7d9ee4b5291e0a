#pragma once
// Turns the set of touching collider pairs after each step into contact events: a pair that was
// not touching after the previous step enters, one that was stays. Pairs are keyed by the
// colliders' serials, which are renewed whenever a collider re-enters the simulation, so a
// collider switched off and on starts afresh. Internal to platform/physics.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace korvane::detail {

struct TouchEvent {
  enum class Kind : uint8_t { CollisionEnter, CollisionStay, TriggerEnter };
  Kind kind = Kind::CollisionEnter;
  bool sensor = false;
  uint32_t colliderA = 0, colliderB = 0;  // slots; A holds the lower serial
  uint32_t generationA = 0, generationB = 0;
  uint32_t serialA = 0, serialB = 0;
  Vector2 normal;  // from A towards B
  int pointCount = 0;
  Vector2 points[2];
  float separations[2] = {0, 0};
};

class ContactTracker {
 public:
  ContactTracker();
  // One touching pair of this step; A and B may come in either order. A step solved in parts
  // adds a pair once per part it touches in; the last one added stands for the step.
  void Add(TouchEvent touch);
  // Classifies this step's pairs against the previous step's, in a fixed order (by serials),
  // and makes them the previous step's. Sensors enter once and then make no calls.
  const std::vector<TouchEvent>& Finish();
  void Clear();

 private:
  static uint64_t Key(const TouchEvent& t) { return (uint64_t{t.serialA} << 32) | t.serialB; }
  // The pairs as added, and their keys with the order of adding (which keeps the last of a pair
  // added more than once), sorted in place of the events themselves.
  struct Sorted {
    uint64_t key;
    uint32_t order;
  };
  std::vector<TouchEvent> current_;
  std::vector<Sorted> sorted_;
  std::vector<TouchEvent> events_;
  std::vector<uint64_t> previous_;
  std::vector<uint64_t> next_;
};

}  // namespace korvane::detail
