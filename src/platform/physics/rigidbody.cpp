/*
 * Keeps a body's settings on the component and passes them on to the physics world after each
 * accepted change, so they can be set before a body exists. Motion goes straight to the body while
 * it takes part in the simulation; otherwise velocity and impulses gather in pendingVelocity_.
 * Only enabling makes the world here; the other paths look for an existing one and manage without
 * it.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

namespace korvane {
namespace {

using detail::PhysicsWorld;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Owner(const Component& c) { return c.gameObject() ? "'" + c.gameObject()->name() + "'" : "a detached body"; }

// The body when it takes part in the simulation (in flight too); null while it is switched off or
// not made yet.
b2Body* LiveBody(PhysicsId id) {
  PhysicsWorld* w = PhysicsWorld::IfExists();
  return w ? w->LiveBody(id) : nullptr;
}

}  // namespace

// body_ and pendingVelocity_ are left at their defaults: with a copied id, two components would
// claim one body.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      type_(o.type_),
      mass_(o.mass_),
      useGravity_(o.useGravity_),
      drag_(o.drag_),
      freezeRotation_(o.freezeRotation_),
      detection_(o.detection_),
      detectCollisions_(o.detectCollisions_) {}

// OnDestroy makes the same call, so DestroyBody can run twice for one component.
Rigidbody::~Rigidbody() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->DestroyBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().EnableBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->DisableBody(*this);
}

void Rigidbody::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->DestroyBody(*this);
}

void Rigidbody::ApplySettings() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->ApplySettings(*this);
}

void Rigidbody::SetBodyType(RigidbodyType type) {
  if (type_ == type) return;
  type_ = type;
  ApplySettings();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  SetBodyType(kinematic ? RigidbodyType::Kinematic : RigidbodyType::Dynamic);
}

void Rigidbody::SetMass(float mass) {
  // The negated test also refuses NaN, which fails every comparison. Zero must stay out because
  // AddImpulse divides by mass_.
  if (!(mass > 0) || !std::isfinite(mass)) {
    Log::Error("Rigidbody.mass must be a positive number, not " + std::to_string(mass) + "; " + Owner(*this) +
               " keeps " + std::to_string(mass_));
    return;
  }
  mass_ = mass;
  ApplySettings();
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  ApplySettings();
}

void Rigidbody::SetDrag(float perSecond) {
  if (!(perSecond >= 0) || !std::isfinite(perSecond)) {
    Log::Error("Rigidbody.drag must be 0 or more, not " + std::to_string(perSecond) + "; " + Owner(*this) +
               " keeps " + std::to_string(drag_));
    return;
  }
  drag_ = perSecond;
  ApplySettings();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  ApplySettings();
}

void Rigidbody::SetCollisionDetection(CollisionDetection mode) {
  detection_ = mode;
  ApplySettings();
}

void Rigidbody::SetDetectCollisions(bool detect) {
  detectCollisions_ = detect;
  ApplySettings();
}

Vector3 Rigidbody::velocity() const {
  if (b2Body* b = LiveBody(body_)) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y, 0};
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!Finite(v)) {
    Log::Error("Rigidbody.velocity must be finite; " + Owner(*this) + " keeps its velocity");
    return;
  }
  // Box2D ignores this for a static body, and wakes a sleeping one only when the velocity is not
  // zero.
  if (b2Body* b = LiveBody(body_)) b->SetLinearVelocity(b2Vec2(v.x, v.y));
  else pendingVelocity_ = {v.x, v.y, 0};
}

void Rigidbody::AddImpulse(Vector3 impulse) {
  if (!Finite(impulse)) {
    Log::Error("Rigidbody.AddImpulse: the impulse must be finite; " + Owner(*this) + " keeps its velocity");
    return;
  }
  if (type_ != RigidbodyType::Dynamic) return;
  // The flag wakes a sleeping body; without it Box2D would drop the impulse. A waiting impulse is
  // divided by the mass of this moment: 6 on a mass of 2 adds 3, and a later SetMass does not
  // rescale it.
  if (b2Body* b = LiveBody(body_)) b->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
  else pendingVelocity_ += Vector3{impulse.x, impulse.y, 0} / mass_;
}

Vector3 Rigidbody::position() const {
  Vector3 p = transform().position();
  // A live body's x and y win over the transform's, so a write to the transform alone shows here
  // only once the body has been matched to it.
  if (b2Body* b = LiveBody(body_)) return {b->GetPosition().x, b->GetPosition().y, p.z};
  return p;
}

void Rigidbody::SetPosition(Vector3 world) {
  if (!Finite(world)) {
    Log::Error("Rigidbody.position must be finite; " + Owner(*this) + " stays where it is");
    return;
  }
  // Without a world there is no body to move, so the transform alone carries the position.
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->MoveBody(*this, world);
  else transform().SetPosition(world);
}

}  // namespace korvane
