#pragma once
// The yardstick for the physics layer: the bodies the game has in its simulation at one moment,
// copied into a bare Box2D world (no slot tables, no pose matching, no contact calls, Box2D's
// own filter and material mixing) and stepped by Box2D alone. The same shapes, masses,
// velocities, filter bits and step; the difference to the game's physics phase is what the
// layer around Box2D costs.
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

namespace korvane::bench {

class Box2dAnchor {
 public:
  // Copies every body of `from` that is in the simulation, with its fixtures: the enabled ones
  // and those for which `inFlight` says yes (the game moves those outside Box2D's world; here
  // Box2D steps them all).
  template <typename InFlight>
  Box2dAnchor(const b2World& from, InFlight inFlight) : world_(std::make_unique<b2World>(from.GetGravity())) {
    world_->SetAllowSleeping(from.GetAllowSleeping());
    world_->SetContinuousPhysics(from.GetContinuousPhysics());
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
      const bool flying = inFlight(*b);
      if (!b->IsEnabled() && !flying) continue;
      b2BodyDef def;
      def.type = b->GetType();
      def.position = b->GetPosition();
      def.angle = b->GetAngle();
      def.linearVelocity = b->GetLinearVelocity();
      def.angularVelocity = b->GetAngularVelocity();
      def.linearDamping = b->GetLinearDamping();
      def.angularDamping = b->GetAngularDamping();
      def.gravityScale = b->GetGravityScale();
      def.fixedRotation = b->IsFixedRotation();
      def.bullet = b->IsBullet();
      def.awake = b->IsAwake() || flying;
      b2Body* copy = world_->CreateBody(&def);
      for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
      }
      if (def.type == b2_dynamicBody) {
        b2MassData mass;
        b->GetMassData(&mass);
        copy->SetMassData(&mass);
      }
      ++bodies_;
    }
  }

  // Steps once untimed, so that the copy's touching pairs exist as they do in the game's world,
  // then gives the seconds of `steps` more steps of `dt`.
  double TimedSteps(int steps, float dt, int velocityIterations, int positionIterations) {
    world_->Step(dt, velocityIterations, positionIterations);
    const auto start = std::chrono::steady_clock::now();
    Steps(steps, dt, velocityIterations, positionIterations);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Out of line, so that an instruction count can be taken of the timed steps alone
  // (valgrind --tool=callgrind --toggle-collect='*Box2dAnchor::Steps*').
  [[gnu::noinline]] void Steps(int steps, float dt, int velocityIterations, int positionIterations) {
    for (int i = 0; i < steps; ++i) world_->Step(dt, velocityIterations, positionIterations);
  }

  int bodies() const { return bodies_; }

 private:
  std::unique_ptr<b2World> world_;
  int bodies_ = 0;
};

}  // namespace korvane::bench
