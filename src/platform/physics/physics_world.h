#pragma once
// The one simulation behind the physics components: a Box2D world in the plane z = 0, the slot
// tables that turn component ids into bodies and fixtures, and the fixed step. Internal to
// platform/physics; game code reaches it through Rigidbody, the colliders and Physics.
//
// A step: take destroyed and switched-off colliders out and bring new ones in, match every body
// to its scene object, step the solver (in parts when a body is too fast for one), collecting the
// touching pairs, write the moved bodies back to their objects, then make the contact calls. No
// game code runs inside the solver.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/physics/ballistic_flight.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_id.h"

namespace korvane {
class Collider;
class Component;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace korvane

namespace korvane::detail {

// A scene object's pose as the plane sees it: position and turn about z in radians.
struct PlanePose {
  float x = 0, y = 0, angle = 0;
  bool operator==(const PlanePose&) const = default;
};
PlanePose PoseOf(const Transform& t);
// The same, and the object's world z, which the plane leaves as it is.
PlanePose PoseOf(const Transform& t, float& z);

class PhysicsWorld final : b2ContactFilter, b2ContactListener, FlightHost {
 public:
  // The solver's iterations per step.
  static constexpr int32 kVelocityIterations = 8;
  static constexpr int32 kPositionIterations = 3;

  // The world, made on first use.
  static PhysicsWorld& Get();
  // The world if there is one; components going away use this so as not to make one.
  static PhysicsWorld* IfExists();
  // Drops the world when no component lives in it any more (an earlier engine's leftovers).
  static void ClearIfEmpty();

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Rigidbody
  b2Body* Body(PhysicsId id) const;
  // The body while it takes part in the simulation, in Box2D's world or in flight; else null.
  b2Body* LiveBody(PhysicsId id) const;
  // Whether one of the world's bodies is in flight outside Box2D's world.
  bool Flying(const b2Body& body) const;
  void EnableBody(Rigidbody& rb);
  void DisableBody(Rigidbody& rb);
  void DestroyBody(Rigidbody& rb);
  void ApplySettings(Rigidbody& rb);
  void MoveBody(Rigidbody& rb, Vector3 world);

  // Colliders: a change of enabled state is picked up at the next step. A collider that left
  // (was switched off) starts a new stay even when it is back before the next step.
  void MarkCollider(Collider& c, bool leaving);
  void DestroyCollider(Collider& c);
  Rigidbody* AttachedRigidbody(const Collider& c) const;

  void Step(float seconds);

  // The Box2D world itself, read by the benchmark that copies it into a bare one.
  const b2World& solver() const { return *world_; }

  size_t liveBodies() const { return liveBodies_; }
  size_t liveColliders() const { return liveColliders_; }
  size_t flyingBodies() const { return flight_.bodyCount(); }

 private:
  struct FixtureShape {
    bool sphere = true;
    bool sensor = false;
    float x = 0, y = 0, angle = 0;  // in the body's frame
    float halfWidth = 0, halfHeight = 0;  // the radius twice for a sphere
  };
  struct BodySlot {
    // What the step's walk over the slots reads first sits together, at the front.
    b2Body* body = nullptr;  // null: the slot is free
    uint32_t generation = 1;
    bool detectCollisions = true;    // as last applied to the fixtures' filtering
    bool on = false;                 // the Rigidbody is switched on
    bool parked = false;             // kept out of the simulation while switched on (ApplySettings)
    bool flying = false;             // switched off in Box2D's world and moved by the flight
    Component* owner = nullptr;      // the Rigidbody, or the Collider that owns a static body
    Rigidbody* rigidbody = nullptr;  // null for a collider's own static body
    PlanePose matchedTransform;      // the object's pose when body and object last agreed
    PlanePose matchedBody;           // the body's pose at that moment
    uint64_t matchedStamp = 0;       // Transform::Stamp() at that moment
    float matchedZ = 0;              // the object's world z then, which the write-back keeps
    // Body and object agree now, the object at `objectPose` and world depth `z`, and the body
    // at `bodyPose`.
    void Match(PlanePose objectPose, float z, PlanePose bodyPose) {
      matchedTransform = objectPose;
      matchedZ = z;
      matchedBody = bodyPose;
      matchedStamp = Transform::Stamp();
    }
    // Takes part in the simulation: in Box2D's world or in flight.
    bool InPlay() const { return flying || body->IsEnabled(); }
  };
  static constexpr int kUnknownLayer = -1000;
  struct ColliderSlot {
    // As in BodySlot, what the step's walk reads first sits together, at the front.
    Collider* collider = nullptr;  // null: the slot is free
    uint32_t generation = 1;
    bool wanted = false;   // the collider wanted to be in the simulation at the last step
    bool dirty = true;
    bool left = false;  // switched off since the last step
    b2Fixture* fixture = nullptr;
    uint32_t body = 0;     // body slot holding the fixture
    uint32_t ownBody = 0;  // body slot of the static body of a collider without a Rigidbody
    uint32_t serial = 0;   // one stay in the simulation; renewed on each re-entry
    int rawLayer = kUnknownLayer;  // the object's layer as last seen
    int layer = 0;         // the layer used, 0 when rawLayer is out of range
    FixtureShape shape;
    // When the shape was last compared: Transform::Stamp() and the collider's shape version. The
    // body's object is the collider's or one of its parents, so the collider's stamps cover both.
    uint64_t shapeStamp = 0;
    uint32_t shapeVersion = 0;
  };

  // b2ContactFilter: layers and detectCollisions decide, through the fixtures' filter bits
  // (ApplyFilter) and, for the layers that share a bit, the matrix; runs inside the solver.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  // Sets the fixture's filter bits from its layer and its body's detectCollisions.
  void ApplyFilter(ColliderSlot& s);
  // b2ContactListener: combines the two materials into the contact.
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  // FlightHost: the same filter, materials and touching pairs for the bodies in flight.
  bool Meets(b2Fixture* a, b2Fixture* b) override { return ShouldCollide(a, b); }
  void Mix(b2Fixture* a, b2Fixture* b, float& friction, float& restitution) override;
  // Also takes Box2D's own touching pairs (CollectTouches): one pair for the tracker.
  void Touched(b2Fixture* other, b2Fixture* flyer, const b2WorldManifold* manifold, int pointCount) override;

  uint32_t AddBodySlot();
  uint32_t AddColliderSlot();
  void FreeBody(uint32_t index);
  BodySlot* FindBody(PhysicsId id);
  const BodySlot* FindBody(PhysicsId id) const;
  ColliderSlot* FindCollider(PhysicsId id);
  const ColliderSlot* FindCollider(PhysicsId id) const;

  void ApplyMass(BodySlot& b);
  void Arrive(BodySlot& s, Rigidbody& rb);
  uint32_t NextSerial();
  void RenewSerials(b2Body* body);
  void MarkCollidersBelow(Rigidbody& rb);
  FixtureShape ShapeFor(const Collider& c, const BodySlot& b) const;
  void CreateFixture(uint32_t colliderIndex, uint32_t bodyIndex);
  void RemoveFixture(ColliderSlot& s);
  uint32_t OwnStaticBody(uint32_t colliderIndex);
  void Reconcile(uint32_t colliderIndex, bool wanted);
  bool UpdateLayer(ColliderSlot& s);

  void SyncSettings();
  void SyncColliders();
  // Matches every body to its object; gives the highest speed of the bodies that will move.
  float SyncBodies(float seconds);
  // How many parts of a step keep a body that covers `farthest` units in it within Box2D's limit.
  static int PartsFor(float farthest);
  void MatchPose(BodySlot& s, float seconds);
  bool AtRest(const b2Body& b) const;
  // Whether the body has what a flight needs, apart from the layers it meets.
  bool MayFly(const BodySlot& s) const;
  void Land(BodySlot& s);
  void WriteBack();
  void CollectTouches();
  void Deliver();
  Collider* LiveCollider(uint32_t index, uint32_t generation) const;
  bool InSimulation(const Collider& c, uint32_t serial) const;
  void DeliverTo(Collider& receiver, Collider& other, const TouchEvent& e, bool receiverIsA);

  std::unique_ptr<b2World> world_;
  std::vector<BodySlot> bodies_;
  std::vector<uint32_t> freeBodies_;
  std::vector<ColliderSlot> colliders_;
  std::vector<uint32_t> freeColliders_;
  size_t liveBodies_ = 0;
  size_t liveColliders_ = 0;
  uint32_t nextSerial_ = 1;
  uint32_t layerVersion_ = 0;
  Vector3 gravity_;
  ContactTracker tracker_;
  std::vector<Collider*> scratch_;
  BallisticFlight flight_{*this};
  // Body slots that may fly, gathered at each step, with their one shape's layer (read while
  // the slot is at hand).
  struct Candidate {
    uint32_t slot;
    int layer;
  };
  std::vector<Candidate> candidates_;
};

}  // namespace korvane::detail
