#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace korvane::detail {
namespace {

std::unique_ptr<PhysicsWorld>& Instance() {
  static std::unique_ptr<PhysicsWorld> world;
  return world;
}

// Shapes are never thinner than this (half extent): the solver needs an area, and a pickup that
// shrinks to nothing keeps its trigger until it goes back to its pool.
constexpr float kMinHalfExtent = b2_linearSlop;
// A kinematic body sweeps to its transform's new pose, so that it pushes what it meets; a longer
// jump in one step (an object placed anew) is a teleport.
constexpr float kKinematicSweepUnits = 1.0f;
constexpr float kKinematicSweepRadians = 0.25f * kPi;
// Box2D 2.4 lets a body travel at most b2_maxTranslation (2 units) in one solver step and cuts
// its velocity to that, a limit built into the library. A step in which a body would go farther
// (a flick of the finger sets the head's speed far above 240 units per second) is solved in as
// many equal parts as keep every body under it, with a margin; every other step is one part.
constexpr float kPartTranslation = 0.9f * b2_maxTranslation;
constexpr int kMaxParts = 32;

float WrapPi(float radians) { return std::remainder(radians, 2.0f * kPi); }

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::max(std::fabs(a), std::fabs(b))); }

float CombineValues(PhysicsMaterial::Combine ca, PhysicsMaterial::Combine cb, float a, float b) {
  switch (std::max(ca, cb)) {
    case PhysicsMaterial::Combine::Average: return 0.5f * (a + b);
    case PhysicsMaterial::Combine::Minimum: return std::min(a, b);
    case PhysicsMaterial::Combine::Multiply: return a * b;
    case PhysicsMaterial::Combine::Maximum: return std::max(a, b);
  }
  return 0.5f * (a + b);
}

uint32_t SlotOf(b2Fixture* f) { return static_cast<uint32_t>(f->GetUserData().pointer); }

// Box2D's own filter bits carry the layer matrix, so that the pair test of the broad phase
// reads only the two fixtures. There are 16 bits for 32 layers: layers 0..14 have one each and
// layers 15..31 share the last, so a pair with a layer of the shared bit is decided by the
// matrix itself. A body that detects no collisions has no bits at all.
constexpr int kOwnFilterBits = 15;
constexpr uint16 kSharedFilterBit = uint16{1} << kOwnFilterBits;

uint16 FilterBitOf(int layer) {
  return layer < kOwnFilterBits ? static_cast<uint16>(1u << layer) : kSharedFilterBit;
}

b2Filter FilterFor(int layer, bool detectCollisions) {
  b2Filter f;
  f.groupIndex = 0;
  if (!detectCollisions) {
    f.categoryBits = f.maskBits = 0;
    return f;
  }
  const uint32_t row = LayerCollisionMasks()[layer];
  f.categoryBits = FilterBitOf(layer);
  f.maskBits = static_cast<uint16>(row & (kSharedFilterBit - 1u));
  if (row >> kOwnFilterBits) f.maskBits |= kSharedFilterBit;
  return f;
}

}  // namespace

PlanePose PoseOf(const Transform& t) {
  float z;
  return PoseOf(t, z);
}

PlanePose PoseOf(const Transform& t, float& z) {
  Vector3 p = t.position();
  Vector3 xAxis = t.rotation() * Vector3{1, 0, 0};
  z = p.z;
  return {p.x, p.y, std::atan2(xAxis.y, xAxis.x)};
}

PhysicsWorld& PhysicsWorld::Get() {
  auto& w = Instance();
  if (!w) w = std::make_unique<PhysicsWorld>();
  return *w;
}

PhysicsWorld* PhysicsWorld::IfExists() { return Instance().get(); }

void PhysicsWorld::ClearIfEmpty() {
  auto& w = Instance();
  if (w && w->liveBodies_ == 0 && w->liveColliders_ == 0) w.reset();
}

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(Physics::gravity.x, Physics::gravity.y))),
      layerVersion_(LayerCollisionVersion()),
      gravity_(Physics::gravity) {
  world_->SetContactFilter(this);
  world_->SetContactListener(this);
  // Nothing here applies a force or a torque (only impulses, which change velocities), so every
  // body's force stays zero and Box2D's walk over all bodies to clear it after each step is spared.
  world_->SetAutoClearForces(false);
  // Box2D's own sleeping is off: a sleeping body misses a static collider placed onto it. The
  // step instead takes out of the solve, one step at a time, the bodies that cannot move by
  // themselves and are at rest (AtRest): a still kinematic body (a moving body that touches it
  // still meets it), a dynamic body with no shape and no gravity (a snake's body ball, placed
  // on the trail). A velocity or an impulse brings them back at once.
  world_->SetAllowSleeping(false);
  // Slot 0 is never handed out, so the all-zero id is null.
  bodies_.reserve(1024);
  bodies_.emplace_back();
  colliders_.reserve(1024);
  colliders_.emplace_back();
  freeBodies_.reserve(1024);
  freeColliders_.reserve(1024);
  scratch_.reserve(64);
  candidates_.reserve(2048);
}

PhysicsWorld::~PhysicsWorld() = default;

// ---- slots ----

uint32_t PhysicsWorld::AddBodySlot() {
  uint32_t i;
  if (!freeBodies_.empty()) {
    i = freeBodies_.back();
    freeBodies_.pop_back();
  } else {
    i = static_cast<uint32_t>(bodies_.size());
    bodies_.emplace_back();
  }
  ++liveBodies_;
  return i;
}

uint32_t PhysicsWorld::AddColliderSlot() {
  uint32_t i;
  if (!freeColliders_.empty()) {
    i = freeColliders_.back();
    freeColliders_.pop_back();
  } else {
    i = static_cast<uint32_t>(colliders_.size());
    colliders_.emplace_back();
  }
  ++liveColliders_;
  return i;
}

void PhysicsWorld::FreeBody(uint32_t index) {
  BodySlot& s = bodies_[index];
  // The fixtures go with the body; their colliders find a new place at the next step.
  for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) {
    ColliderSlot& c = colliders_[SlotOf(f)];
    c.fixture = nullptr;
    c.body = 0;
    c.dirty = true;
  }
  world_->DestroyBody(s.body);
  uint32_t generation = s.generation + 1;
  s = BodySlot{};
  s.generation = generation == 0 ? 1 : generation;
  freeBodies_.push_back(index);
  --liveBodies_;
}

PhysicsWorld::BodySlot* PhysicsWorld::FindBody(PhysicsId id) {
  return const_cast<BodySlot*>(static_cast<const PhysicsWorld*>(this)->FindBody(id));
}

const PhysicsWorld::BodySlot* PhysicsWorld::FindBody(PhysicsId id) const {
  if (id.IsNull() || id.index >= bodies_.size()) return nullptr;
  const BodySlot& s = bodies_[id.index];
  return s.body && s.generation == id.generation ? &s : nullptr;
}

PhysicsWorld::ColliderSlot* PhysicsWorld::FindCollider(PhysicsId id) {
  return const_cast<ColliderSlot*>(static_cast<const PhysicsWorld*>(this)->FindCollider(id));
}

const PhysicsWorld::ColliderSlot* PhysicsWorld::FindCollider(PhysicsId id) const {
  if (id.IsNull() || id.index >= colliders_.size()) return nullptr;
  const ColliderSlot& s = colliders_[id.index];
  return s.collider && s.generation == id.generation ? &s : nullptr;
}

Collider* PhysicsWorld::LiveCollider(uint32_t index, uint32_t generation) const {
  if (index >= colliders_.size() || colliders_[index].generation != generation) return nullptr;
  return colliders_[index].collider;
}

// ---- bodies ----

b2Body* PhysicsWorld::Body(PhysicsId id) const {
  const BodySlot* s = FindBody(id);
  return s ? s->body : nullptr;
}

b2Body* PhysicsWorld::LiveBody(PhysicsId id) const {
  const BodySlot* s = FindBody(id);
  return s && s->InPlay() ? s->body : nullptr;
}

bool PhysicsWorld::Flying(const b2Body& body) const {
  // Box2D 2.4 gives a body's user data only through a non-const call; nothing is changed here.
  const size_t i = const_cast<b2Body&>(body).GetUserData().pointer;
  return i < bodies_.size() && bodies_[i].body == &body && bodies_[i].flying;
}

void PhysicsWorld::EnableBody(Rigidbody& rb) {
  BodySlot* s = FindBody(rb.body_);
  if (!s) {
    PlanePose pose = PoseOf(rb.transform());
    uint32_t i = AddBodySlot();
    b2BodyDef def;
    def.position.Set(pose.x, pose.y);
    def.angle = pose.angle;
    def.userData.pointer = i;
    s = &bodies_[i];
    s->body = world_->CreateBody(&def);
    s->owner = &rb;
    s->rigidbody = &rb;
    s->on = true;
    rb.body_ = {i, s->generation};
    ApplySettings(rb);
  } else {
    s->on = true;
    if (!s->parked) {
      s->body->SetEnabled(true);
      RenewSerials(s->body);
    }
  }
  Arrive(*s, rb);
}

void PhysicsWorld::Arrive(BodySlot& s, Rigidbody& rb) {
  float z;
  PlanePose pose = PoseOf(rb.transform(), z);
  s.body->SetTransform(b2Vec2(pose.x, pose.y), pose.angle);
  // A body comes back at rest, unless a velocity was given while it was away.
  s.body->SetLinearVelocity(b2Vec2(rb.pendingVelocity_.x, rb.pendingVelocity_.y));
  s.body->SetAngularVelocity(0);
  rb.pendingVelocity_ = {};
  s.Match(pose, z, pose);
  MarkCollidersBelow(rb);
}

void PhysicsWorld::DisableBody(Rigidbody& rb) {
  rb.pendingVelocity_ = {};
  if (BodySlot* s = FindBody(rb.body_)) {
    s->on = false;
    s->flying = false;
    s->body->SetEnabled(false);
  }
}

void PhysicsWorld::DestroyBody(Rigidbody& rb) {
  if (FindBody(rb.body_)) FreeBody(rb.body_.index);
  rb.body_ = {};
}

void PhysicsWorld::ApplySettings(Rigidbody& rb) {
  BodySlot* s = FindBody(rb.body_);
  if (!s) return;
  b2Body* b = s->body;
  b2BodyType type = rb.type_ == RigidbodyType::Dynamic     ? b2_dynamicBody
                    : rb.type_ == RigidbodyType::Kinematic ? b2_kinematicBody
                                                           : b2_staticBody;
  if (b->GetType() != type) {
    b->SetType(type);
    // From now on its transform drives it.
    if (type == b2_kinematicBody) {
      b->SetLinearVelocity(b2Vec2(0, 0));
      b->SetAngularVelocity(0);
    }
  }
  b->SetGravityScale(rb.useGravity_ ? 1.0f : 0.0f);
  b->SetLinearDamping(rb.drag_);
  b->SetFixedRotation(rb.freezeRotation_);
  b->SetBullet(rb.detection_ == CollisionDetection::Continuous);
  if (s->detectCollisions != rb.detectCollisions_) {
    s->detectCollisions = rb.detectCollisions_;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ApplyFilter(colliders_[SlotOf(f)]);
  }
  ApplyMass(*s);
  // A kinematic body that detects no collisions can neither move by itself nor meet anything:
  // it waits outside the simulation (a spent fire ball fading out), not in every step's search
  // for touching pairs, and comes back where its object is then.
  bool park = type == b2_kinematicBody && !rb.detectCollisions_;
  if (park == s->parked) return;
  s->parked = park;
  if (!s->on) return;
  if (park) {
    s->flying = false;
    b->SetEnabled(false);
  } else {
    b->SetEnabled(true);
    RenewSerials(b);
    Arrive(*s, rb);
  }
}

void PhysicsWorld::ApplyMass(BodySlot& s) {
  if (!s.rigidbody || s.body->GetType() != b2_dynamicBody) return;
  // The shapes give the spread of the mass (density 1 for solids, 0 for triggers); the body's
  // mass setting gives the amount.
  float area = 0, inertia = 0;
  b2Vec2 center(0, 0);
  for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) {
    if (f->GetDensity() <= 0) continue;
    b2MassData m;
    f->GetMassData(&m);
    area += m.mass;
    center += m.mass * m.center;
    inertia += m.I;
  }
  b2MassData data;
  data.mass = s.rigidbody->mass_;
  data.center = area > 0 ? (1.0f / area) * center : b2Vec2(0, 0);
  data.I = area > 0 ? inertia * (data.mass / area) : 0.0f;
  s.body->SetMassData(&data);
}

void PhysicsWorld::MoveBody(Rigidbody& rb, Vector3 world) {
  Transform& t = rb.transform();
  t.SetPosition(world);
  BodySlot* s = FindBody(rb.body_);
  if (!s) return;
  float angle = s->body->GetAngle();
  s->body->SetTransform(b2Vec2(world.x, world.y), angle);
  float z;
  PlanePose pose = PoseOf(t, z);
  s->Match(pose, z, {world.x, world.y, angle});
}

uint32_t PhysicsWorld::NextSerial() {
  uint32_t serial = nextSerial_++;
  if (nextSerial_ == 0) nextSerial_ = 1;
  return serial;
}

void PhysicsWorld::RenewSerials(b2Body* body) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) colliders_[SlotOf(f)].serial = NextSerial();
}

void PhysicsWorld::MarkCollidersBelow(Rigidbody& rb) {
  scratch_.clear();
  rb.gameObject()->GetComponentsInChildren<Collider>(scratch_, true);
  for (Collider* c : scratch_)
    if (ColliderSlot* s = FindCollider(c->slot_)) s->dirty = true;
  scratch_.clear();
}

// ---- colliders ----

void PhysicsWorld::MarkCollider(Collider& c, bool leaving) {
  ColliderSlot* s = FindCollider(c.slot_);
  if (!s) {
    uint32_t i = AddColliderSlot();
    s = &colliders_[i];
    s->collider = &c;
    c.slot_ = {i, s->generation};
  }
  s->dirty = true;
  s->left = s->left || leaving;
}

void PhysicsWorld::DestroyCollider(Collider& c) {
  ColliderSlot* s = FindCollider(c.slot_);
  c.slot_ = {};
  if (!s) return;
  if (s->fixture && s->body != s->ownBody) RemoveFixture(*s);
  if (s->ownBody) FreeBody(s->ownBody);
  uint32_t index = static_cast<uint32_t>(s - colliders_.data());
  uint32_t generation = s->generation + 1;
  *s = ColliderSlot{};
  s->generation = generation == 0 ? 1 : generation;
  freeColliders_.push_back(index);
  --liveColliders_;
}

Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider& c) const {
  const ColliderSlot* s = FindCollider(c.slot_);
  if (s && s->fixture) return bodies_[s->body].rigidbody;
  return c.gameObject()->GetComponentInParent<Rigidbody>();
}

PhysicsWorld::FixtureShape PhysicsWorld::ShapeFor(const Collider& c, const BodySlot& b) const {
  const Transform& ct = c.transform();
  const Transform& bt = b.owner->transform();
  Collider::Shape local = c.LocalShape();
  Vector3 scale = ct.lossyScale();
  FixtureShape s;
  s.sphere = local.kind == Collider::Shape::Kind::Sphere;
  s.sensor = c.isTrigger();
  if (&ct == &bt) {
    // On the body's own object (nearly every collider), the body's frame is the collider's
    // up to the scale; checked every step, so the general path's world round trip is spared.
    s.x = local.center.x * scale.x;
    s.y = local.center.y * scale.y;
    s.angle = 0;
  } else {
    Vector3 centre = ct.TransformPoint(local.center);
    PlanePose bodyPose = PoseOf(bt);
    float dx = centre.x - bodyPose.x, dy = centre.y - bodyPose.y;
    float cs = std::cos(bodyPose.angle), sn = std::sin(bodyPose.angle);
    s.x = cs * dx + sn * dy;
    s.y = -sn * dx + cs * dy;
    s.angle = WrapPi(PoseOf(ct).angle - bodyPose.angle);
  }
  if (s.sphere) {
    float r = 0.5f * local.size.x * std::max(std::fabs(scale.x), std::fabs(scale.y));
    s.halfWidth = s.halfHeight = std::max(r, kMinHalfExtent);
  } else {
    s.halfWidth = std::max(0.5f * std::fabs(local.size.x * scale.x), kMinHalfExtent);
    s.halfHeight = std::max(0.5f * std::fabs(local.size.y * scale.y), kMinHalfExtent);
  }
  return s;
}

void PhysicsWorld::CreateFixture(uint32_t colliderIndex, uint32_t bodyIndex) {
  ColliderSlot& s = colliders_[colliderIndex];
  BodySlot& b = bodies_[bodyIndex];
  FixtureShape shape = ShapeFor(*s.collider, b);
  b2CircleShape circle;
  b2PolygonShape box;
  b2FixtureDef def;
  if (shape.sphere) {
    circle.m_p.Set(shape.x, shape.y);
    circle.m_radius = shape.halfWidth;
    def.shape = &circle;
  } else {
    box.SetAsBox(shape.halfWidth, shape.halfHeight, b2Vec2(shape.x, shape.y), shape.angle);
    def.shape = &box;
  }
  const PhysicsMaterial& m = s.collider->material();
  def.friction = m.friction;
  def.restitution = m.bounciness;
  def.isSensor = shape.sensor;
  def.density = shape.sensor ? 0.0f : 1.0f;
  def.userData.pointer = colliderIndex;
  UpdateLayer(s);
  def.filter = FilterFor(s.layer, b.detectCollisions);
  s.fixture = b.body->CreateFixture(&def);
  s.body = bodyIndex;
  s.shape = shape;
  s.serial = NextSerial();
  ApplyMass(b);
}

void PhysicsWorld::RemoveFixture(ColliderSlot& s) {
  BodySlot& b = bodies_[s.body];
  b.body->DestroyFixture(s.fixture);
  s.fixture = nullptr;
  s.body = 0;
  ApplyMass(b);
}

uint32_t PhysicsWorld::OwnStaticBody(uint32_t colliderIndex) {
  Collider& c = *colliders_[colliderIndex].collider;
  float z;
  PlanePose pose = PoseOf(c.transform(), z);
  if (uint32_t own = colliders_[colliderIndex].ownBody) {
    BodySlot& b = bodies_[own];
    if (!b.body->IsEnabled()) {
      b.body->SetTransform(b2Vec2(pose.x, pose.y), pose.angle);
      b.body->SetEnabled(true);
      RenewSerials(b.body);
      b.Match(pose, z, pose);
    }
    return own;
  }
  uint32_t i = AddBodySlot();
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position.Set(pose.x, pose.y);
  def.angle = pose.angle;
  def.userData.pointer = i;
  BodySlot& b = bodies_[i];
  b.body = world_->CreateBody(&def);
  b.owner = &c;
  b.Match(pose, z, pose);
  colliders_[colliderIndex].ownBody = i;
  return i;
}

void PhysicsWorld::Reconcile(uint32_t index, bool wanted) {
  colliders_[index].wanted = wanted;
  colliders_[index].dirty = false;
  if (!wanted) {
    ColliderSlot& s = colliders_[index];
    if (!s.fixture) return;
    b2Body* body = bodies_[s.body].body;
    if (s.body == s.ownBody) {
      if (body->IsEnabled()) body->SetEnabled(false);
    } else if (bodies_[s.body].InPlay()) {
      RemoveFixture(s);
    }
    // A fixture on a body that is out of the simulation stays, to come back with it.
    return;
  }
  Collider& c = *colliders_[index].collider;
  Rigidbody* rb = c.gameObject()->GetComponentInParent<Rigidbody>();
  uint32_t target = 0;
  if (rb) {
    if (uint32_t own = colliders_[index].ownBody) {
      FreeBody(own);
      colliders_[index].ownBody = 0;
    }
    // A Rigidbody that has never been switched on has no body yet; the collider joins it then.
    if (FindBody(rb->body_)) target = rb->body_.index;
  } else {
    target = OwnStaticBody(index);
  }
  ColliderSlot& s = colliders_[index];
  if (s.fixture && s.body != target) RemoveFixture(s);
  if (target != 0 && !s.fixture) CreateFixture(index, target);
  if (s.left && s.fixture) s.serial = NextSerial();
  s.left = false;
}

bool PhysicsWorld::UpdateLayer(ColliderSlot& s) {
  int raw = s.collider->gameObject()->layer();
  if (raw == s.rawLayer) return false;
  s.rawLayer = raw;
  int layer = raw;
  if (raw < 0 || raw >= LayerMask::kLayerCount) {
    Log::Error("Physics: '" + s.collider->gameObject()->name() + "' is on layer " + std::to_string(raw) +
               ", outside 0..31; it collides as layer 0");
    layer = 0;
  }
  bool changed = layer != s.layer;
  s.layer = layer;
  return changed;
}

// ---- the solver's callbacks ----

void PhysicsWorld::ApplyFilter(ColliderSlot& s) {
  s.fixture->SetFilterData(FilterFor(s.layer, bodies_[s.body].detectCollisions));
}

bool PhysicsWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const b2Filter& fa = a->GetFilterData();
  const b2Filter& fb = b->GetFilterData();
  if ((fa.maskBits & fb.categoryBits) == 0 || (fb.maskBits & fa.categoryBits) == 0) return false;
  if (fa.categoryBits != kSharedFilterBit && fb.categoryBits != kSharedFilterBit) return true;
  int la = colliders_[SlotOf(a)].layer, lb = colliders_[SlotOf(b)].layer;
  return (LayerCollisionMasks()[la] >> lb) & 1u;
}

void PhysicsWorld::PreSolve(b2Contact* contact, const b2Manifold*) {
  float friction, restitution;
  Mix(contact->GetFixtureA(), contact->GetFixtureB(), friction, restitution);
  contact->SetFriction(friction);
  contact->SetRestitution(restitution);
}

void PhysicsWorld::Mix(b2Fixture* fa, b2Fixture* fb, float& friction, float& restitution) {
  const PhysicsMaterial& a = colliders_[SlotOf(fa)].collider->material();
  const PhysicsMaterial& b = colliders_[SlotOf(fb)].collider->material();
  friction = CombineValues(a.frictionCombine, b.frictionCombine, a.friction, b.friction);
  restitution = CombineValues(a.bounceCombine, b.bounceCombine, a.bounciness, b.bounciness);
}


// ---- the step ----

void PhysicsWorld::Step(float seconds) {
  if (!(seconds > 0)) return;
  SyncSettings();
  SyncColliders();
  const float fastest = SyncBodies(seconds);
  const int parts = PartsFor(fastest * seconds);
  // A pair that touches in any part of the step touches in the step. The flight moves its bodies
  // first, against the shapes where the world's part starts.
  const float part = seconds / static_cast<float>(parts);
  for (int i = 0; i < parts; ++i) {
    flight_.Step(part, world_->GetGravity(), kVelocityIterations, kPositionIterations);
    world_->Step(part, kVelocityIterations, kPositionIterations);
    CollectTouches();
  }
  WriteBack();
  Deliver();
}

int PhysicsWorld::PartsFor(float farthest) {
  if (!(farthest > kPartTranslation)) return 1;
  return static_cast<int>(std::min(std::ceil(farthest / kPartTranslation), static_cast<float>(kMaxParts)));
}

void PhysicsWorld::SyncSettings() {
  if (!(Physics::gravity == gravity_)) {
    gravity_ = Physics::gravity;
    world_->SetGravity(b2Vec2(gravity_.x, gravity_.y));
  }
  uint32_t version = LayerCollisionVersion();
  if (version != layerVersion_) {
    layerVersion_ = version;
    for (ColliderSlot& s : colliders_)
      if (s.fixture) ApplyFilter(s);
  }
}

void PhysicsWorld::SyncColliders() {
  for (uint32_t i = 1; i < colliders_.size(); ++i) {
    if (!colliders_[i].collider) continue;
    // Out and not marked since: only its OnEnable, which marks it, can bring it back (a resting
    // pool's colliders are not read every step).
    if (!colliders_[i].dirty && !colliders_[i].wanted) continue;
    const Collider& c = *colliders_[i].collider;
    bool wanted = c.isActiveAndEnabled() && !c.destroyPending();
    if (colliders_[i].dirty || wanted != colliders_[i].wanted) {
      Reconcile(i, wanted);
      continue;
    }
    ColliderSlot& s = colliders_[i];
    if (!wanted || !s.fixture) continue;
    const BodySlot& b = bodies_[s.body];
    if (!b.InPlay()) continue;
    if (UpdateLayer(s)) ApplyFilter(s);
    // Nothing the shape is made from changed since it was last compared: it would compare equal.
    // On the body's own object that is the collider's settings and the object's scale and
    // rotation; below it, also where it sits relative to the body.
    const Transform& ct = c.transform();
    const uint64_t madeAt = &ct == &b.owner->transform() ? ct.FormStamp() : ct.WorldStamp();
    if (c.shapeVersion_ == s.shapeVersion && madeAt <= s.shapeStamp) continue;
    s.shapeVersion = c.shapeVersion_;
    s.shapeStamp = Transform::Stamp();
    FixtureShape shape = ShapeFor(c, b);
    const FixtureShape& was = s.shape;
    if (shape.sphere != was.sphere || shape.sensor != was.sensor || !Near(shape.x, was.x) || !Near(shape.y, was.y) ||
        !Near(shape.angle, was.angle) || !Near(shape.halfWidth, was.halfWidth) ||
        !Near(shape.halfHeight, was.halfHeight)) {
      // The same stay goes on in a new shape (a pickup shrinking while a ball is inside).
      uint32_t serial = s.serial, body = s.body;
      RemoveFixture(s);
      CreateFixture(i, body);
      colliders_[i].serial = serial;
    }
  }
}

float PhysicsWorld::SyncBodies(float seconds) {
  float fastest = 0;
  uint32_t dynamicLayers = 0;  // the layers of the dynamic bodies' shapes that meet anything
  flight_.Clear();
  candidates_.clear();
  for (uint32_t i = 1; i < bodies_.size(); ++i) {
    BodySlot& s = bodies_[i];
    // A switched-off Rigidbody (a pool's resting copy) is out of the world: its Box2D body is
    // not even read, which spares a cache miss per resting ball and step.
    if (!s.body || (s.rigidbody && !s.on)) continue;
    b2Body* b = s.body;
    if (!s.InPlay()) continue;
    if (s.owner->destroyPending()) {
      s.flying = false;
      b->SetEnabled(false);
      continue;
    }
    MatchPose(s, seconds);
    if (b->GetType() == b2_dynamicBody) {
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->GetFilterData().categoryBits) dynamicLayers |= 1u << colliders_[SlotOf(f)].layer;
      if (MayFly(s)) candidates_.push_back({i, colliders_[SlotOf(b->GetFixtureList())].layer});
      else if (s.flying) Land(s);
    } else {
      if (s.flying) Land(s);  // made kinematic in flight: its transform drives it from now on
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->GetFilterData().categoryBits) flight_.AddShape(f);
    }
    if (!s.flying) b->SetAwake(!AtRest(*b));
    if (s.flying || b->IsAwake()) fastest = std::max(fastest, b->GetLinearVelocity().LengthSquared());
  }
  // A body flies only if nothing it can meet moves by itself: it meets no dynamic body's layer,
  // its own included.
  const uint32_t* masks = LayerCollisionMasks();
  for (const Candidate& c : candidates_) {
    BodySlot& s = bodies_[c.slot];
    if (masks[c.layer] & dynamicLayers) {
      if (s.flying) Land(s);
      continue;
    }
    if (!s.flying) {
      s.body->SetEnabled(false);
      s.flying = true;
    }
    flight_.AddBody(s.body);
  }
  return std::sqrt(fastest);
}

bool PhysicsWorld::MayFly(const BodySlot& s) const {
  const b2Body& b = *s.body;
  if (!s.rigidbody || !s.on || s.parked || !s.detectCollisions || b.GetGravityScale() == 0 || gravity_ == Vector3{})
    return false;
  const b2Fixture* f = b.GetFixtureList();
  return f && !f->GetNext() && f->GetType() == b2Shape::e_circle && !f->IsSensor() && !b.GetJointList();
}

void PhysicsWorld::Land(BodySlot& s) {
  // The same stay goes on in Box2D's world: the pairs it finds there are the flight's pairs.
  s.flying = false;
  if (s.on && !s.parked) s.body->SetEnabled(true);
}

void PhysicsWorld::MatchPose(BodySlot& s, float seconds) {
  b2Body* b = s.body;
  const Transform& t = s.owner->transform();
  bool kinematic = b->GetType() == b2_kinematicBody;
  // Most objects are not moved between two steps; their pose is not worked out again.
  const bool unchanged = t.WorldStamp() <= s.matchedStamp;
  float z = s.matchedZ;
  PlanePose pose = unchanged ? s.matchedTransform : PoseOf(t, z);
  if (pose == s.matchedTransform) {
    s.matchedZ = z;
    s.matchedStamp = Transform::Stamp();
    if (kinematic) {
      b->SetLinearVelocity(b2Vec2(0, 0));
      b->SetAngularVelocity(0);
    }
    return;
  }
  if (kinematic) {
    b2Vec2 at = b->GetPosition();
    float dx = pose.x - at.x, dy = pose.y - at.y;
    float turn = WrapPi(pose.angle - b->GetAngle());
    if (dx * dx + dy * dy <= kKinematicSweepUnits * kKinematicSweepUnits && std::fabs(turn) <= kKinematicSweepRadians) {
      b->SetLinearVelocity(b2Vec2(dx / seconds, dy / seconds));
      b->SetAngularVelocity(turn / seconds);
      s.Match(pose, z, {pose.x, pose.y, b->GetAngle() + turn});
      return;
    }
    b->SetLinearVelocity(b2Vec2(0, 0));
    b->SetAngularVelocity(0);
  }
  b->SetTransform(b2Vec2(pose.x, pose.y), pose.angle);
  s.Match(pose, z, pose);
}

bool PhysicsWorld::AtRest(const b2Body& b) const {
  if (b.GetLinearVelocity().LengthSquared() > 0 || b.GetAngularVelocity() != 0) return false;
  if (b.GetType() == b2_kinematicBody) return true;
  // A dynamic body: at rest only if nothing can push it, neither a shape that touches nor gravity.
  return b.GetType() == b2_dynamicBody && !b.GetFixtureList() && (b.GetGravityScale() == 0 || gravity_ == Vector3{});
}

void PhysicsWorld::WriteBack() {
  for (BodySlot& s : bodies_) {
    if (!s.body || !s.rigidbody || !s.on) continue;
    b2Body* b = s.body;
    if (!s.InPlay() || b->GetType() != b2_dynamicBody) continue;
    b2Vec2 p = b->GetPosition();
    float angle = b->GetAngle();
    if (p.x == s.matchedBody.x && p.y == s.matchedBody.y && angle == s.matchedBody.angle) continue;
    // The step began with body and object matched and no game code ran since, so the object's
    // depth is the one matched, not read again.
    Transform& t = s.owner->transform();
    t.SetPosition({p.x, p.y, s.matchedZ});
    if (angle != s.matchedBody.angle) {
      t.SetRotation(Quaternion::AngleAxis(angle * kRad2Deg, {0, 0, 1}));
      float z;
      PlanePose pose = PoseOf(t, z);
      s.Match(pose, z, {p.x, p.y, angle});
      continue;
    }
    // The rotation is the one matched: only the position is read back, through the parents as
    // the next match reads it, and the turn is not worked out again.
    Vector3 at = t.position();
    s.Match({at.x, at.y, s.matchedTransform.angle}, at.z, {p.x, p.y, angle});
  }
}

void PhysicsWorld::CollectTouches() {
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || !c->IsEnabled()) continue;
    b2Fixture* a = c->GetFixtureA();
    b2Fixture* b = c->GetFixtureB();
    if (a->IsSensor() || b->IsSensor()) {
      Touched(a, b, nullptr, 0);
      continue;
    }
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    Touched(a, b, &wm, c->GetManifold()->pointCount);
  }
}

void PhysicsWorld::Touched(b2Fixture* fa, b2Fixture* fb, const b2WorldManifold* wm, int pointCount) {
  const ColliderSlot& a = colliders_[SlotOf(fa)];
  const ColliderSlot& b = colliders_[SlotOf(fb)];
  TouchEvent t;
  t.sensor = wm == nullptr;
  t.colliderA = SlotOf(fa);
  t.colliderB = SlotOf(fb);
  t.generationA = a.generation;
  t.generationB = b.generation;
  t.serialA = a.serial;
  t.serialB = b.serial;
  if (wm) {
    t.pointCount = std::min(pointCount, 2);
    t.normal = {wm->normal.x, wm->normal.y};
    for (int k = 0; k < t.pointCount; ++k) {
      t.points[k] = {wm->points[k].x, wm->points[k].y};
      t.separations[k] = wm->separations[k];
    }
  }
  tracker_.Add(t);
}

bool PhysicsWorld::InSimulation(const Collider& c, uint32_t serial) const {
  if (!c.isActiveAndEnabled() || c.destroyPending()) return false;
  const ColliderSlot* s = FindCollider(c.slot_);
  if (!s || !s->fixture || s->serial != serial) return false;
  const BodySlot& b = bodies_[s->body];
  if (!b.InPlay()) return false;
  return !b.rigidbody || (b.rigidbody->detectCollisions() && !b.rigidbody->destroyPending());
}

void PhysicsWorld::Deliver() {
  const std::vector<TouchEvent>& events = tracker_.Finish();
  // Calls may switch colliders off, destroy them or make new ones, but they cannot start a step:
  // the list stays as it is while it is walked.
  for (size_t i = 0; i < events.size(); ++i) {
    const TouchEvent& e = events[i];
    Collider* a = LiveCollider(e.colliderA, e.generationA);
    Collider* b = LiveCollider(e.colliderB, e.generationB);
    if (!a || !b) continue;
    DeliverTo(*a, *b, e, true);
    DeliverTo(*b, *a, e, false);
  }
}

void PhysicsWorld::DeliverTo(Collider& receiver, Collider& other, const TouchEvent& e, bool receiverIsA) {
  uint32_t receiverSerial = receiverIsA ? e.serialA : e.serialB;
  uint32_t otherSerial = receiverIsA ? e.serialB : e.serialA;
  auto bothIn = [&] { return InSimulation(receiver, receiverSerial) && InSimulation(other, otherSerial); };
  GameObject* objects[2] = {receiver.gameObject(), nullptr};
  if (Rigidbody* rb = AttachedRigidbody(receiver); rb && rb->gameObject() != objects[0]) objects[1] = rb->gameObject();
  // A class without contact calls would only run the empty defaults: a side where no component
  // has one (a shot meeting a block) gets nothing, and its collision is not even put together.
  auto listens = [](const Component* c) { return (c->FrameHooks() & Component::kContactHook) != 0; };
  bool anyListens = false;
  for (GameObject* go : objects)
    if (go)
      for (const auto& c : go->components()) anyListens = anyListens || listens(c.get());
  if (!anyListens || !bothIn()) return;

  Collision collision;
  collision.collider = &other;
  collision.gameObject = other.gameObject();
  collision.rigidbody = AttachedRigidbody(other);
  collision.contactCount = e.pointCount;
  // The tracker's normal points from A to B; each side sees it pointing at itself.
  float towards = receiverIsA ? -1.0f : 1.0f;
  for (int k = 0; k < e.pointCount; ++k) {
    ContactPoint& p = collision.points[static_cast<size_t>(k)];
    p.point = {e.points[k].x, e.points[k].y, 0};
    p.normal = {e.normal.x * towards, e.normal.y * towards, 0};
    p.separation = e.separations[k];
    p.thisCollider = &receiver;
    p.otherCollider = &other;
  }

  for (GameObject* go : objects) {
    if (!go) continue;
    const auto& components = go->components();
    // Index loop: a call may add components.
    for (size_t k = 0; k < components.size(); ++k) {
      Component* c = components[k].get();
      if (!listens(c)) continue;
      if (!bothIn()) return;
      if (!c->isActiveAndEnabled() || c->destroyPending()) continue;
      switch (e.kind) {
        case TouchEvent::Kind::CollisionEnter: c->OnCollisionEnter(collision); break;
        case TouchEvent::Kind::CollisionStay: c->OnCollisionStay(collision); break;
        case TouchEvent::Kind::TriggerEnter: c->OnTriggerEnter(other); break;
      }
    }
  }
}

}  // namespace korvane::detail

// Box2D times each step and each island of it for its b2Profile, two clock reads a time.
// Nothing here reads that profile, and with a few hundred balls in flight (each its own island)
// the clock reads were a quarter of the step. These definitions take the place of the
// library's own, which it calls through its exported symbols, and read no clock. A static
// Box2D would keep its own, so the build leaves these out then (CMakeLists.txt).
#ifndef KORVANE_BOX2D_OWN_TIMER
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }
#endif
