/*
 * Holds a collider's settings and keeps the physics world told of its state: enabling and
 * disabling mark it there, destruction takes it out. Setters that alter the fixture raise the
 * shape version instead of calling the world. bounds() needs no world, as it works from the
 * current transform.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace korvane {

using detail::PhysicsWorld;

// The slot and shape version stay at their defaults, so the copy never shares the original's place
// in the world.
Collider::Collider(const Collider& o)
    : Component(o), isTrigger_(o.isTrigger_), material_(o.material_), center_(o.center_) {}

// OnDestroy makes the same call, so DestroyCollider can be reached twice for one collider.
Collider::~Collider() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->DestroyCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().MarkCollider(*this, false); }

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->MarkCollider(*this, true);
}

void Collider::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->DestroyCollider(*this);
}

bool Collider::CheckFinite(const char* what, Vector3 v, bool nonNegative) {
  bool ok = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  if (ok && nonNegative) ok = v.x >= 0 && v.y >= 0 && v.z >= 0;
  if (!ok)
    Log::Error(std::string(what) + " must be " + (nonNegative ? "finite and 0 or more" : "finite") + ", not (" +
               std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "); the old value stays");
  return ok;
}

void Collider::SetIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
  // NaN fails every comparison, so the range tests alone would let it through.
  if (!std::isfinite(m.bounciness) || !std::isfinite(m.friction) || m.bounciness < 0 || m.bounciness > 1 ||
      m.friction < 0) {
    Log::Error("Collider.material needs a bounciness in 0..1 and a friction of 0 or more, not " +
               std::to_string(m.bounciness) + " and " + std::to_string(m.friction) + "; the old material stays");
    return;
  }
  // The shape version stays as it is, since a material does not alter the fixture's geometry.
  material_ = m;
}

void Collider::SetCenter(Vector3 local) {
  if (!CheckFinite("Collider.center", local, false)) return;
  center_ = local;
  ShapeChanged();
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  Shape s = LocalShape();
  Vector3 scale = t.lossyScale();
  Bounds b;
  b.center = t.TransformPoint(s.center);
  if (s.kind == Shape::Kind::Sphere) {
    // As in the simulation: the largest of the plane's two scales.
    float r = 0.5f * s.size.x * std::max(std::fabs(scale.x), std::fabs(scale.y));
    b.extents = {r, r, r};
    return b;
  }
  // A mirrored object has a negative scale; without fabs the extents would turn negative.
  Vector3 half = Vector3{std::fabs(s.size.x * scale.x), std::fabs(s.size.y * scale.y), std::fabs(s.size.z * scale.z)} * 0.5f;
  Quaternion q = t.rotation();
  Vector3 ax = q * Vector3{1, 0, 0}, ay = q * Vector3{0, 1, 0}, az = q * Vector3{0, 0, 1};
  // Each world extent sums the half sizes weighted by how far each turned axis leans that way.
  // Half sizes (1, 0.5, 0) turned 90 degrees about z give extents (0.5, 1, 0).
  b.extents = {std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
               std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
               std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
  return b;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (PhysicsWorld* w = PhysicsWorld::IfExists()) return w->AttachedRigidbody(*this);
  return gameObject()->GetComponentInParent<Rigidbody>();
}

}  // namespace korvane
