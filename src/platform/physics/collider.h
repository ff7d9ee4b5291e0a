#pragma once
// The base of the collider shapes (sphere_collider.h, box_collider.h). A collider joins the
// nearest Rigidbody on its object or above it; without one it is static, with a body of its own.
// Switching the component or its object off takes it out of the simulation; the layer is the
// scene object's. Contacts reach the components of the collider's object (and of the body's
// object) after each step, through OnCollisionEnter/Stay and OnTriggerEnter.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/bounds.h"
#include "platform/physics/physics_id.h"
#include "platform/physics/physics_material.h"

namespace korvane {

namespace detail {
class PhysicsWorld;
}
class Rigidbody;

class Collider : public Component {
 public:
  Collider() = default;
  // The settings are copied; the copy joins the simulation on its own.
  Collider(const Collider& other);
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Swapped at any time; the next step's contacts use it.
  const PhysicsMaterial& material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& material);
  // Centre of the shape in the object's local space.
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 local);

  // The shape's extent in the world, from the transform as it is now.
  Bounds bounds() const;
  // The body this collider belongs to; null for a static collider.
  Rigidbody* attachedRigidbody() const;

  // The shape in local space, scaled by the transform when it reaches the simulation.
  struct Shape {
    enum class Kind { Sphere, Box } kind;
    Vector3 center;
    Vector3 size;  // the box's size; for a sphere, the diameter on every axis
  };
  virtual Shape LocalShape() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Reports a rejected setting in the log; true when the value is usable.
  static bool CheckFinite(const char* what, Vector3 v, bool nonNegative);
  // Every setting that shapes the fixture (size, radius, centre, trigger) calls this, so that
  // the step looks at a collider's shape again only when it or its transform changed.
  void ShapeChanged() { ++shapeVersion_; }

 private:
  friend class detail::PhysicsWorld;
  bool isTrigger_ = false;
  PhysicsMaterial material_;
  Vector3 center_;
  uint32_t shapeVersion_ = 0;
  PhysicsId slot_;
};

}  // namespace korvane
