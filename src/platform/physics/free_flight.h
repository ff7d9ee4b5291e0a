#pragma once
// A body in free flight, moved by the layer instead of the solver: while nothing it can meet is
// near, a body whose layer does not meet itself (a fire ball) need not sit in Box2D's broad
// phase, where it would be queried against the shots of its own volley every few steps only
// for the filter to throw the pairs away. Its pose and velocities are held here, not in the
// body, since moving a body that is out of the world makes Box2D look for new pairs at the
// start of the next step. The arithmetic is the island solve's for a dynamic body without
// contacts or joints, in the same order, so that the path is the solver's to the last bit.
#include <box2d/box2d.h>

namespace korvane::detail {

struct FlightState {
  b2Vec2 position{0, 0};  // the centre of mass, which CanFlyFree keeps at the body's origin
  float angle = 0;
  b2Vec2 velocity{0, 0};
  float angularVelocity = 0;
};

// Whether the solver would move `b` exactly as FlyStep does while it has no contacts: dynamic,
// no joints, a shape and its centre of mass at the origin (the layer applies no forces; impulses
// change the velocity at once). A bullet too: it is swept only against the pairs it has.
bool CanFlyFree(const b2Body& b);

FlightState FlightOf(const b2Body& b);

// One solver step of `h` seconds of `b` at `s`, without contacts: gravity and damping, the
// solver's translation and rotation limits, then the position. `b` gives mass and settings only.
void FlyStep(const b2Body& b, FlightState& s, float h, b2Vec2 gravity);

}  // namespace korvane::detail
