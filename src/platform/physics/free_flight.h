#pragma once
// A body in free flight, moved by the layer instead of the solver: while nothing it can meet is
// near, a fire ball need not sit in Box2D's broad phase, where it would be queried against the
// shots of its own volley every few steps only for the layer filter to throw the pairs away.
// The arithmetic is the island solve's for a dynamic body without contacts or joints, in the
// same order, so that the path is the solver's to the last bit.
#include <box2d/box2d.h>

namespace korvane::detail {

// Whether the solver would move `b` exactly as FlyStep does: dynamic, not a bullet, no joints,
// no force or torque pending (the layer applies none; impulses change the velocity at once).
bool CanFlyFree(const b2Body& b);

// One solver step of `h` seconds for a body without contacts: gravity and damping, the
// solver's translation and rotation limits, then the position. `b` may be out of the world
// (disabled); its pose and velocities are written to it.
void FlyStep(b2Body& b, float h, b2Vec2 gravity);

}  // namespace korvane::detail
