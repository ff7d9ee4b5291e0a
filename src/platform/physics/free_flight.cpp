/*
 * Advances a lone dynamic body by hand: CanFlyFree admits it, FlightOf copies out its pose and
 * velocities, and FlyStep moves that copy, leaving the b2Body unchanged.
 */
#include "platform/physics/free_flight.h"

#include <cmath>

namespace korvane::detail {

bool CanFlyFree(const b2Body& b) {
  return b.GetType() == b2_dynamicBody && !b.GetJointList() && b.GetFixtureList() &&
         b.GetLocalCenter() == b2Vec2(0, 0);
}

FlightState FlightOf(const b2Body& b) {
  return {b.GetPosition(), b.GetAngle(), b.GetLinearVelocity(), b.GetAngularVelocity()};
}

void FlyStep(const b2Body& b, FlightState& s, float h, b2Vec2 gravity) {
  const float mass = b.GetMass();
  const float invMass = mass > 0 ? 1.0f / mass : 0.0f;
  b2Vec2 v = s.velocity;
  float w = s.angularVelocity;
  // The zero vector holds the place of the solver's force term.
  v += h * invMass * (b.GetGravityScale() * mass * gravity + b2Vec2(0, 0));
  // With h = 0.5 and damping 2 the factor is 1 / 2; damping of zero or more never reverses the
  // velocity.
  v *= 1.0f / (1.0f + h * b.GetLinearDamping());
  w *= 1.0f / (1.0f + h * b.GetAngularDamping());
  const b2Vec2 translation = h * v;
  // Cuts the velocity itself, so the lower speed carries into later steps.
  if (b2Dot(translation, translation) > b2_maxTranslationSquared) v *= b2_maxTranslation / translation.Length();
  const float rotation = h * w;
  if (rotation * rotation > b2_maxRotationSquared) w *= b2_maxRotation / std::fabs(rotation);
  s.position += h * v;
  s.angle += h * w;
  s.velocity = v;
  s.angularVelocity = w;
}

}  // namespace korvane::detail
