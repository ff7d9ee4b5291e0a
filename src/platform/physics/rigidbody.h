#pragma once
// A body of the simulation. The play field is the plane z = 0: positions keep the scene object's z,
// velocities and impulses use x and y, and bodies turn about z only.
//
// The body follows its scene object: switched off with it (out of the simulation, kept for
// reuse), switched on at the transform's pose and at rest, destroyed with the component. A write to
// the transform alone moves the body at the next synchronisation, before the next step; kinematic
// bodies are driven by their transform (a tweened spin sweeps, a jump of over a unit teleports).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_id.h"

namespace korvane {

namespace detail {
class PhysicsWorld;
}

enum class RigidbodyType { Dynamic, Kinematic, Static };
// Continuous also sweeps against other moving bodies; every body is swept against static and
// kinematic ones whatever this says.
enum class CollisionDetection { Discrete, Continuous };

class Rigidbody final : public Component {
  KORVANE_COMPONENT(Rigidbody)

 public:
  Rigidbody() = default;
  // The settings are copied; the copy gets a body of its own when it is switched on.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  RigidbodyType bodyType() const { return type_; }
  void SetBodyType(RigidbodyType type);
  bool isKinematic() const { return type_ == RigidbodyType::Kinematic; }
  // True makes the body kinematic, false dynamic.
  void SetIsKinematic(bool kinematic);
  float mass() const { return mass_; }
  void SetMass(float mass);  // > 0
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  float drag() const { return drag_; }
  void SetDrag(float perSecond);  // >= 0, linear damping
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  CollisionDetection collisionDetection() const { return detection_; }
  void SetCollisionDetection(CollisionDetection mode);
  // While false the body's colliders touch nothing, triggers included.
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);

  // World units per second; z is always 0. Without a live body the value waits for it.
  Vector3 velocity() const;
  void SetVelocity(Vector3 unitsPerSecond);
  // velocity += impulse / mass, at once; dynamic bodies only.
  void AddImpulse(Vector3 impulse);
  // The body's position, with the scene object's z.
  Vector3 position() const;
  // Moves the body and the scene object together, at once.
  void SetPosition(Vector3 world);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class detail::PhysicsWorld;
  void ApplySettings();

  RigidbodyType type_ = RigidbodyType::Dynamic;
  float mass_ = 1;
  bool useGravity_ = true;
  float drag_ = 0;
  bool freezeRotation_ = false;
  CollisionDetection detection_ = CollisionDetection::Discrete;
  bool detectCollisions_ = true;
  Vector3 pendingVelocity_;  // handed to the body when it next enters the simulation
  PhysicsId body_;
};

}  // namespace korvane
