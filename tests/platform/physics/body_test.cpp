#include <gtest/gtest.h>

#include <box2d/b2_timer.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "platform/core/log.h"
#include "physics_test_scene.h"

namespace korvane {
namespace {

using testing::CallKind;
using testing::PhysicsScene;

constexpr float kStep = Physics::kStepSeconds;

// Moves or turns its object a little every frame, as a tween or game code does.
class Driver final : public Component {
  KORVANE_COMPONENT(Driver)

 public:
  Vector3 unitsPerSecond;
  float degreesPerSecond = 0;

 protected:
  void Update() override {
    Transform& t = transform();
    t.SetPosition(t.position() + unitsPerSecond * Time::deltaTime());
    t.SetEulerAngles({0, 0, t.eulerAngles().z + degreesPerSecond * Time::deltaTime()});
  }
};

TEST(Bodies, ImpulsesDivideByTheMassAndAddToTheVelocityAtOnce) {
  PhysicsScene scene;
  Physics::gravity = {0, -10, 0};
  GameObject* ball = scene.Ball("ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetUseGravity(true);
  rb->SetMass(2);
  rb->SetVelocity({1, -3, 5});
  EXPECT_EQ(rb->velocity(), (Vector3{1, -3, 0}));
  rb->AddImpulse({0, 90, 0});
  EXPECT_NEAR(rb->velocity().y, 42, 1e-4);
  scene.Frames(1);
  EXPECT_NEAR(rb->velocity().y, 42 - 10 * 2 * kStep, 1e-3);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4);
  EXPECT_GT(rb->position().y, 0.6f);

  // Only dynamic bodies take impulses.
  rb->SetIsKinematic(true);
  rb->AddImpulse({0, 90, 0});
  EXPECT_NEAR(rb->velocity().y, 0, 1e-4);
}

// Box2D cuts a body's travel to 2 units a solver step; a faster body is solved in parts of the
// step, so it covers its whole speed and keeps it, whatever the speed.
TEST(Bodies, AFastBodyCoversItsWholeSpeedInEveryStep) {
  for (float speed : {100.0f, 240.0f, 600.0f, 2000.0f, 7000.0f}) {
    SCOPED_TRACE(speed);
    PhysicsScene scene;
    GameObject* ball = scene.Ball("ball", {0, 0}, {speed, 0, 0});
    scene.Frames(1);
    auto* rb = ball->GetComponent<Rigidbody>();
    EXPECT_NEAR(rb->position().x, 2 * kStep * speed, 1e-3f * speed * kStep);
    EXPECT_NEAR(rb->velocity().x, speed, 1e-3f * speed);
    EXPECT_NEAR(ball->transform().position().x, rb->position().x, 1e-4f);
  }
}

TEST(Bodies, GravityIsASettingAndPerBody) {
  PhysicsScene scene;
  Physics::gravity = {0, -20, 0};
  GameObject* falling = scene.Ball("falling", {0, 0});
  falling->GetComponent<Rigidbody>()->SetUseGravity(true);
  GameObject* floating = scene.Ball("floating", {5, 0});
  scene.Frames(60);
  EXPECT_NEAR(falling->GetComponent<Rigidbody>()->velocity().y, -20, 0.05);
  EXPECT_NEAR(falling->transform().position().y, -10, 0.2);
  EXPECT_EQ(floating->transform().position().y, 0);
}

TEST(Bodies, BadSettingsAreRefusedAndTheOldValuesStay) {
  PhysicsScene scene;
  GameObject* ball = scene.Ball("ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetVelocity({2, 0, 0});
  LogCapture log;
  rb->SetMass(0);
  rb->SetMass(-1);
  rb->SetMass(NAN);
  rb->SetDrag(-1);
  rb->SetVelocity({NAN, 0, 0});
  rb->AddImpulse({INFINITY, 0, 0});
  rb->SetPosition({0, NAN, 0});
  EXPECT_EQ(log.Count(LogLevel::Error, "Rigidbody.mass"), 3);
  EXPECT_EQ(log.Count(LogLevel::Error, "Rigidbody.drag"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "'ball'"), 7);
  EXPECT_EQ(rb->mass(), 1);
  EXPECT_EQ(rb->drag(), 0);
  EXPECT_EQ(rb->velocity(), (Vector3{2, 0, 0}));
  EXPECT_EQ(rb->position(), (Vector3{0, 0, 0}));
}

TEST(Bodies, ATransformWriteMovesTheBodyAtTheNextStepAndAPhysicalWriteAtOnce) {
  PhysicsScene scene;
  GameObject* ball = scene.Ball("ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetVelocity({6, 0, 0});
  scene.Frames(1);

  ball->transform().SetPosition({10, 10, 3});
  EXPECT_NEAR(rb->position().x, 12 * kStep, 1e-4);  // not yet
  scene.Frames(1);
  EXPECT_NEAR(rb->position().x, 10 + 12 * kStep, 1e-4);
  EXPECT_NEAR(rb->position().y, 10, 1e-4);
  EXPECT_EQ(rb->position().z, 3);
  EXPECT_EQ(ball->transform().position().z, 3);
  EXPECT_NEAR(rb->velocity().x, 6, 1e-4);

  rb->SetPosition({-4, 2, 3});
  EXPECT_EQ(rb->position(), (Vector3{-4, 2, 3}));
  EXPECT_EQ(ball->transform().position(), (Vector3{-4, 2, 3}));
  scene.Frames(1);
  EXPECT_NEAR(rb->position().x, -4 + 12 * kStep, 1e-4);
}

// The plane leaves the depth alone: a moving body's write-back keeps the depth its object was
// given last, also when only the depth changed (its own, or its parent's).
TEST(Bodies, TheWriteBackKeepsADepthChangedBetweenSteps) {
  PhysicsScene scene;
  GameObject* parent = GameObject::Create("parent");
  GameObject* ball = scene.Ball("ball", {0, 0});
  ball->transform().SetParent(&parent->transform(), false);
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetVelocity({6, 0, 0});
  scene.Frames(2);
  Vector3 at = ball->transform().localPosition();
  ball->transform().SetLocalPosition({at.x, at.y, 2});
  scene.Frames(1);
  EXPECT_EQ(ball->transform().position().z, 2);
  EXPECT_GT(ball->transform().position().x, at.x);
  parent->transform().SetPosition({0, 0, -5});
  scene.Frames(1);
  EXPECT_EQ(ball->transform().position().z, -3);
  EXPECT_EQ(ball->transform().localPosition().z, 2);
}

TEST(Bodies, ABodyFollowsEveryChangeAboveItsObject) {
  struct Case {
    const char* name;
    std::function<void(Transform& ball, Transform& parent, Transform& other)> move;
    Vector3 expected;
  };
  // The ball sits at (1, 0) under a parent at the origin; `other` stands at (10, 5).
  const Case cases[] = {
      {"the parent moved", [](Transform&, Transform& p, Transform&) { p.SetPosition({0, 3, 0}); }, {1, 3, 0}},
      {"the parent's parent turned",
       [](Transform&, Transform& p, Transform&) { p.parent()->SetLocalEulerAngles({0, 0, 90}); }, {0, 1, 0}},
      {"the parent scaled", [](Transform&, Transform& p, Transform&) { p.SetLocalScale({2, 2, 2}); }, {2, 0, 0}},
      {"moved to another parent", [](Transform& b, Transform&, Transform& o) { b.SetParent(&o, false); }, {11, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene scene;
    GameObject* root = GameObject::Create("root");
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetParent(&root->transform(), false);
    GameObject* other = GameObject::Create("other");
    other->transform().SetPosition({10, 5, 0});
    GameObject* ball = scene.Ball("ball", {1, 0});
    ball->transform().SetParent(&parent->transform(), false);
    ball->transform().SetLocalPosition({1, 0, 0});
    scene.Frames(3);
    c.move(ball->transform(), parent->transform(), other->transform());
    scene.Frames(1);
    Vector3 at = ball->GetComponent<Rigidbody>()->position();
    EXPECT_NEAR(at.x, c.expected.x, 1e-4);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4);
  }
}

TEST(Bodies, SwitchedOffABodyLeavesTheSimulationAndComesBackAtItsTransformAtRest) {
  PhysicsScene scene;
  Physics::gravity = {0, -10, 0};
  GameObject* ball = scene.Ball("ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetUseGravity(true);
  scene.Frames(10);
  ASSERT_LT(rb->velocity().y, -1);

  ball->SetActive(false);
  scene.Frames(10);
  float y = ball->transform().position().y;
  ball->transform().SetPosition({3, 20, 0});
  EXPECT_EQ(rb->velocity(), Vector3{});

  // While it is away an impulse waits for it (a launch prepared before the ball is shown).
  rb->AddImpulse({0, 5, 0});
  ball->SetActive(true);
  EXPECT_EQ(rb->position(), (Vector3{3, 20, 0}));
  EXPECT_NEAR(rb->velocity().y, 5, 1e-4);
  scene.Frames(1);
  EXPECT_NEAR(rb->velocity().y, 5 - 10 * 2 * kStep, 1e-3);
  EXPECT_LT(y, 0);
}

TEST(Bodies, KinematicBodiesSweepAlongTheirMovedTransformAndPushWhatTheyMeet) {
  struct Case {
    const char* name;
    Vector3 driverVelocity;
    float degreesPerSecond;
    Vector3 ballAt;
  };
  // A 4 × 0.4 paddle at the origin; the ball waits in its way.
  const Case cases[] = {
      {"sliding", {3, 0, 0}, 0, {2.5f, 0, 0}},
      {"spinning", {}, 90, {-1.5f, -0.6f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene scene;
    GameObject* paddle = scene.Block("paddle", {0, 0}, {4, 0.4f, 0});
    paddle->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* driver = paddle->AddComponent<Driver>();
    driver->unitsPerSecond = c.driverVelocity;
    driver->degreesPerSecond = c.degreesPerSecond;
    GameObject* ball = scene.Ball("ball", c.ballAt);
    scene.Frames(30);
    EXPECT_GT(PhysicsScene::Calls(ball).Count(CallKind::Enter), 0);
    // Pushed with a real velocity, not just moved aside.
    EXPECT_GT(ball->GetComponent<Rigidbody>()->velocity().Magnitude(), 1.0f);
    // The paddle's body is where its transform says.
    auto* rb = paddle->GetComponent<Rigidbody>();
    EXPECT_NEAR(rb->position().x, paddle->transform().position().x, 0.06f);
  }
}

// Bodies that cannot move by themselves are left out of the solve while they rest; nothing may
// tell: what meets them still meets them, and what sets them going again is obeyed at once.
TEST(Bodies, ARestingKinematicBodyIsStillMetAndStillObeysItsTransform) {
  PhysicsScene scene;
  GameObject* mixer = scene.Block("mixer", {0, 0}, {4, 0.4f, 0});
  auto* rb = mixer->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  scene.Frames(30);  // long at rest
  GameObject* ball = scene.Ball("ball", {0, 3}, {0, -6, 0});
  scene.Frames(40);
  EXPECT_GT(PhysicsScene::Calls(ball).Count(CallKind::Enter), 0);
  EXPECT_GT(PhysicsScene::Calls(mixer).Count(CallKind::Enter), 0);
  EXPECT_GT(ball->transform().position().y, 0.2f);  // held on top, not passed through
  EXPECT_NEAR(rb->position().y, 0, 1e-4);           // and not pushed itself

  // Set going again by its transform, it sweeps and pushes.
  ball->GetComponent<testing::Pusher>()->velocity = {};
  mixer->AddComponent<Driver>()->unitsPerSecond = {0, 3, 0};
  scene.Frames(30);
  EXPECT_NEAR(rb->position().y, mixer->transform().position().y, 0.06f);
  EXPECT_GT(ball->transform().position().y, 1.2f);
}

TEST(Bodies, AShapelessBodyAtRestStartsAtOnceWhenGravityOrAVelocityComes) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody&)> start;
  };
  const Case cases[] = {
      {"gravity switched on", [](Rigidbody& rb) { rb.SetUseGravity(true); }},
      {"a velocity", [](Rigidbody& rb) { rb.SetVelocity({0, -5, 0}); }},
      {"an impulse", [](Rigidbody& rb) { rb.AddImpulse({0, -5, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene scene;
    Physics::gravity = {0, -10, 0};
    // A snake's body ball: no gravity, its collider off, placed by game code.
    GameObject* ball = scene.Ball("ball", {0, 0});
    ball->GetComponent<SphereCollider>()->SetEnabled(false);
    auto* rb = ball->GetComponent<Rigidbody>();
    scene.Frames(30);
    ball->transform().SetPosition({2, 1, 0});
    scene.Frames(1);
    EXPECT_EQ(rb->position(), (Vector3{2, 1, 0}));
    c.start(*rb);
    scene.Frames(2);
    EXPECT_LT(rb->position().y, 1 - 1e-3f);
    EXPECT_LT(rb->velocity().y, -0.1f);
  }
}

TEST(Bodies, AKinematicBodyThatDetectsNothingWaitsOutsideAndComesBackWhereItsObjectIs) {
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {0, 2});
  GameObject* ball = scene.Ball("ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  // A spent fire ball: no collisions, held still while its trail fades.
  rb->SetDetectCollisions(false);
  rb->SetIsKinematic(true);
  scene.Frames(2);
  ball->transform().SetPosition({0, 2, 0});  // right inside the block
  scene.Frames(5);
  EXPECT_EQ(PhysicsScene::Calls(block).calls.size(), 0u);
  EXPECT_EQ(rb->position(), (Vector3{0, 2, 0}));

  // Switched off and on while it waits: still outside.
  ball->SetActive(false);
  ball->SetActive(true);
  scene.Frames(2);
  EXPECT_EQ(PhysicsScene::Calls(block).calls.size(), 0u);

  // Taken back into play below the block, it flies and meets it.
  ball->transform().SetPosition({0, -1, 0});
  rb->SetDetectCollisions(true);
  rb->SetIsKinematic(false);
  EXPECT_EQ(rb->position(), (Vector3{0, -1, 0}));
  rb->SetVelocity({0, 6, 0});
  scene.Frames(30);
  EXPECT_EQ(PhysicsScene::Calls(block).Count(CallKind::Enter), 1);
  EXPECT_EQ(PhysicsScene::Calls(ball).Count(CallKind::Enter), 1);
}

TEST(Bodies, AKinematicBodyPlacedFarAwayIsTeleportedNotSwept) {
  PhysicsScene scene;
  GameObject* mixer = scene.Block("mixer", {0, 0}, {4, 0.4f, 0});
  auto* rb = mixer->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  scene.Frames(1);
  mixer->transform().SetPosition({0, 40, 0});
  scene.Frames(1);
  EXPECT_NEAR(rb->position().y, 40, 1e-4);
  EXPECT_EQ(rb->velocity(), Vector3{});
}

TEST(Bodies, AStaticColliderMovedByItsTransformIsMetWhereItNowIs) {
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {0, 100});
  GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
  scene.Frames(2);
  block->transform().SetPosition({0, 5});
  scene.Frames(20);
  EXPECT_EQ(PhysicsScene::Calls(block).Count(CallKind::Enter), 1);
  EXPECT_NEAR(ball->transform().position().y, 4.25f, 0.05f);
}

TEST(Bodies, ARigidbodyAddedToAStaticColliderTakesItOver) {
  PhysicsScene scene;
  Physics::gravity = {0, -10, 0};
  GameObject* box = scene.Block("box", {0, 0}, {1, 1, 0});
  scene.Frames(2);
  EXPECT_EQ(box->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  auto* rb = box->AddComponent<Rigidbody>();
  scene.Frames(30);
  EXPECT_EQ(box->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
  EXPECT_LT(box->transform().position().y, -1);
  // Removing the body leaves a static collider where the box now is.
  Destroy(rb);
  scene.Frames(1);
  float y = box->transform().position().y;
  GameObject* ball = scene.Ball("ball", {0, y - 2}, {0, 7});
  scene.Frames(30);
  EXPECT_EQ(PhysicsScene::Calls(ball).Count(CallKind::Enter), 1);
  EXPECT_EQ(box->transform().position().y, y);
}

TEST(Bodies, BouncinessCombinesAndCanBeSwappedAtRunTime) {
  struct Case {
    float ballBounce;
    bool swapInFlight;
    float minUp, maxUp;  // the ball's vertical speed after the bounce, as a share of the impact speed
  };
  const Case cases[] = {{0, false, -0.05f, 0.05f}, {1, false, 0.4f, 0.6f}, {0, true, 0.4f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ballBounce) + (c.swapInFlight ? " swapped" : ""));
    PhysicsScene scene;
    scene.Block("floor", {0, 0}, {10, 1, 0});
    GameObject* ball = scene.Ball("ball", {0, 3});
    auto* rb = ball->GetComponent<Rigidbody>();
    auto* col = ball->GetComponent<SphereCollider>();
    col->SetMaterial({c.ballBounce, 0});
    rb->SetVelocity({0, -10, 0});
    scene.Frames(3);
    if (c.swapInFlight) col->SetMaterial({1, 0});
    scene.Frames(20);
    // The floor keeps the default material: the average of the two bouncinesses applies.
    EXPECT_GE(rb->velocity().y, c.minUp * 10);
    EXPECT_LE(rb->velocity().y, c.maxUp * 10);
  }
}

// The solver's own step timer reads no clock (physics_world.cpp): if the library's timer came
// back, for example through a change in how the game is linked, every island would read the
// clock twice again.
TEST(Bodies, TheSolversStepTimerReadsNoClock) {
#ifdef KORVANE_BOX2D_OWN_TIMER
  GTEST_SKIP() << "Box2D is not a shared library here: it keeps its own timer";
#endif
  b2Timer timer;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
  while (std::chrono::steady_clock::now() < until) {
  }
  EXPECT_EQ(timer.GetMilliseconds(), 0.0f);
}

}  // namespace
}  // namespace korvane
