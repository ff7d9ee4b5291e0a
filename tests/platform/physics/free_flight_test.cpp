/*
 * Holds the free-flight integrator to Box2D's own solver, then checks which bodies CanFlyFree
 * accepts. The comparison advances one body with b2World::Step and a FlightState with FlyStep,
 * giving both the same step length and gravity. Results are read from the FlightState, not from
 * the second body, which is only passed to FlyStep.
 */
#include "platform/physics/free_flight.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvane::detail {
namespace {

// Comparing bits is stricter than ==: it tells 0 from -0.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// One damping value serves both linear and angular damping, and mass replaces what the circle's
// density gives.
struct Launch {
  const char* name;
  b2Vec2 velocity;
  float angular, damping, gravityScale, mass, step;
  bool bullet = false;
};

// The same body twice: one stepped by the solver, the other out of the world (disabled) and
// flown by FlyStep from the first one's starting state. Their poses and velocities must agree
// bit for bit, step after step.
TEST(FreeFlight, FollowsTheSolverBitForBit) {
  // At 1/120 s a speed of 400 asks for 3.3 units a step, past Box2D's default limit of 2, so the
  // flight has to clamp the velocity exactly as the solver does.
  const Launch cases[] = {
      {"a shot", {0, 30}, 0, 0, 1, 3, 1.0f / 120},
      {"sideways with spin and drag", {-7.3f, 12.1f}, 2.5f, 0.4f, 1, 1.7f, 1.0f / 120},
      {"no gravity", {3, -2}, 0, 0, 0, 3, 1.0f / 120},
      {"faster than the solver lets it go", {400, 30}, 90, 0, 1, 3, 1.0f / 120},
      {"a part of a split step", {0, 30}, 0, 0, 1, 3, 1.0f / 360},
      {"a bullet", {0, 30}, 0, 0, 1, 3, 1.0f / 120, true},
  };
  for (const Launch& c : cases) {
    SCOPED_TRACE(c.name);
    b2World world(b2Vec2(0, -9.81f));
    world.SetAllowSleeping(false);
    b2Body* bodies[2];
    for (b2Body*& b : bodies) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(1.25f, -3.5f);
      def.linearDamping = c.damping;
      def.angularDamping = c.damping;
      def.gravityScale = c.gravityScale;
      def.bullet = c.bullet;
      b = world.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = 0.25f;
      b->CreateFixture(&circle, 1.0f);
      b2MassData m;
      // Must follow CreateFixture, which recomputes the mass from density. Reading the data first
      // keeps the circle's inertia and centre while only the mass changes.
      b->GetMassData(&m);
      m.mass = c.mass;
      b->SetMassData(&m);
      b->SetLinearVelocity(c.velocity);
      b->SetAngularVelocity(c.angular);
    }
    // Far apart, so that the solver's body meets nothing; the flown one is out of the world.
    bodies[1]->SetTransform(b2Vec2(500, 500), 0);
    bodies[1]->SetEnabled(false);
    ASSERT_TRUE(CanFlyFree(*bodies[0]));
    // Taken before the first step and from the solver's body, so the flight starts at (1.25, -3.5)
    // and not at (500, 500).
    FlightState flown = FlightOf(*bodies[0]);
    for (int step = 0; step < 600; ++step) {
      world.Step(c.step, 8, 3);
      FlyStep(*bodies[1], flown, c.step, world.GetGravity());
      const b2Body& s = *bodies[0];
      ASSERT_EQ(Bits(s.GetPosition().x), Bits(flown.position.x)) << "step " << step;
      ASSERT_EQ(Bits(s.GetPosition().y), Bits(flown.position.y)) << "step " << step;
      ASSERT_EQ(Bits(s.GetAngle()), Bits(flown.angle)) << "step " << step;
      ASSERT_EQ(Bits(s.GetLinearVelocity().x), Bits(flown.velocity.x)) << "step " << step;
      ASSERT_EQ(Bits(s.GetLinearVelocity().y), Bits(flown.velocity.y)) << "step " << step;
      ASSERT_EQ(Bits(s.GetAngularVelocity()), Bits(flown.angularVelocity)) << "step " << step;
    }
  }
}

TEST(FreeFlight, OnlyBodiesTheSolverMovesAlone) {
  b2World world(b2Vec2(0, -9.81f));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* ball = world.CreateBody(&def);
  EXPECT_FALSE(CanFlyFree(*ball)) << "no shape";
  b2CircleShape circle;
  circle.m_radius = 0.25f;
  ball->CreateFixture(&circle, 1.0f);
  EXPECT_TRUE(CanFlyFree(*ball));
  // Switching the type there and back leaves the ball dynamic, so the last refusal below comes
  // from the second circle alone.
  ball->SetType(b2_kinematicBody);
  EXPECT_FALSE(CanFlyFree(*ball)) << "kinematic";
  ball->SetType(b2_dynamicBody);
  b2CircleShape offCentre;
  offCentre.m_radius = 0.25f;
  offCentre.m_p.Set(1, 0);
  // Two equal circles at x 0 and x 1 put the centre of mass at (0.5, 0).
  ball->CreateFixture(&offCentre, 1.0f);
  EXPECT_FALSE(CanFlyFree(*ball)) << "a centre of mass off the origin";
}

}  // namespace
}  // namespace korvane::detail
