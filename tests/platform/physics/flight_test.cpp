// Bodies in free flight outside Box2D's world: they must move, bounce and touch as the same bodies
// do in a bare Box2D world, keep the Rigidbody calls working, and stay in the world whenever they
// could meet something that moves by itself.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "physics_test_scene.h"

namespace korvane {
namespace {

using detail::PhysicsWorld;
using testing::CallKind;
using testing::PhysicsScene;

constexpr float kRadius = 0.3f;
constexpr float kMass = 3;
constexpr int kShotLayer = 5;

struct FlightScene : PhysicsScene {
  // Shots meet neither each other nor the other layer; the scene's reset restores the matrix.
  FlightScene() {
    Physics::gravity = {0, -9.81f, 0};
    Physics::SetLayerCollision(kShotLayer, kShotLayer, false);
  }

  // A shot as the game makes one: gravity, mass 3, a bouncy surface without friction.
  GameObject* Shot(const std::string& name, Vector3 at, Vector3 velocity) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(kShotLayer);
    go->transform().SetPosition(at);
    auto* body = go->AddComponent<Rigidbody>();
    body->SetMass(kMass);
    auto* circle = go->AddComponent<SphereCollider>();
    circle->SetRadius(kRadius);
    PhysicsMaterial bouncy;
    bouncy.bounciness = 1;
    bouncy.friction = 0;
    circle->SetMaterial(bouncy);
    go->AddComponent<testing::Recorder>();
    body->SetVelocity(velocity);
    return go;
  }
  static size_t Flying() { return PhysicsWorld::Get().flyingBodies(); }
};

// The same ball and boxes in a bare Box2D world, with the materials the game's world mixes: a
// bouncy frictionless ball on a default box meets it with friction 0.3 and restitution 0.5.
struct BareWorld {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ball = nullptr;

  BareWorld(b2Vec2 at, b2Vec2 velocity) {
    world.SetAllowSleeping(false);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = at;
    def.linearVelocity = velocity;
    ball = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1;
    fd.friction = 0.3f;
    fd.restitution = 0.5f;
    ball->CreateFixture(&fd);
    b2MassData mass;
    ball->GetMassData(&mass);
    mass.I *= kMass / mass.mass;
    mass.mass = kMass;
    ball->SetMassData(&mass);
  }
  void Box(b2Vec2 at, b2Vec2 size) {
    b2BodyDef def;
    def.position = at;
    b2PolygonShape box;
    box.SetAsBox(size.x / 2, size.y / 2);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = 0.3f;
    fd.restitution = 0.5f;
    world.CreateBody(&def)->CreateFixture(&fd);
  }
  void Frame() {
    for (int i = 0; i < 2; ++i)
      world.Step(Physics::kStepSeconds, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
  }
};

float Distance(Vector3 a, b2Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(Flight, AShotFollowsTheSamePathAsInBox2dThroughFlightBouncesAndRest) {
  struct Case {
    const char* name;
    Vector3 start, velocity;
    // The boxes: a floor, and one more to meet on the way.
    Vector3 boxAt, boxSize;
    float freeSeconds;  // before anything is met: the paths agree to the last digits
    float restsOn;      // the top face it comes to rest on
  };
  const Case cases[] = {
      {"up into a block's underside", {0, 0}, {1, 30}, {1, 14}, {4, 1}, 0.45f, -5.5f},
      {"down onto a block's top", {0.5f, 6}, {0, 0}, {0, 2}, {4, 1}, 0.7f, 2.5f},
      {"against a wall", {0, 0}, {12, 8}, {8, 3}, {1, 12}, 0.55f, -5.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlightScene scene;
    scene.Block("floor", {0, -6}, {60, 1, 0});
    scene.Block("box", c.boxAt, c.boxSize);
    GameObject* shot = scene.Shot("shot", c.start, c.velocity);
    BareWorld bare({c.start.x, c.start.y}, {c.velocity.x, c.velocity.y});
    bare.Box({0, -6}, {60, 1});
    bare.Box({c.boxAt.x, c.boxAt.y}, {c.boxSize.x, c.boxSize.y});

    float worst = 0;
    for (int frame = 1; frame <= 600; ++frame) {
      scene.Frames(1);
      bare.Frame();
      ASSERT_EQ(FlightScene::Flying(), 1u) << "frame " << frame;
      const float apart = Distance(shot->transform().position(), bare.ball->GetPosition());
      if (static_cast<float>(frame) <= c.freeSeconds * 60) {
        EXPECT_LT(apart, 1e-4f) << "frame " << frame;
      }
      worst = std::max(worst, apart);
    }
    // Box2D warm-starts its contacts and sweeps every body; the flight does neither, which shows
    // only as a slightly different bounce.
    EXPECT_LT(worst, 0.35f);
    // Both have stopped bouncing on the same face (a ball rolls on without friction losses).
    const Vector3 at = shot->transform().position();
    EXPECT_NEAR(at.y, c.restsOn + kRadius, 0.02f);
    EXPECT_NEAR(bare.ball->GetPosition().y, c.restsOn + kRadius, 0.02f);
    EXPECT_LT(std::fabs(shot->GetComponent<Rigidbody>()->velocity().y), 0.2f);
  }
}

TEST(Flight, AShotTouchesBlocksWithTheContactsOfTheWorldAndPassesThroughTriggers) {
  FlightScene scene;
  GameObject* block = scene.Block("block", {0, 6}, {2, 1, 0});  // underside at y 5.5
  GameObject* trigger = scene.Block("trigger", {0, 3}, {2, 1, 0});
  trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* shot = scene.Shot("shot", {0, 0}, {0, 20});
  scene.Frames(40);

  const testing::Recorder& onBlock = PhysicsScene::Calls(block);
  ASSERT_GE(onBlock.calls.size(), 1u);
  const auto& first = onBlock.calls[0];
  EXPECT_EQ(first.kind, CallKind::Enter);
  EXPECT_EQ(onBlock.Count(CallKind::Enter), 1);
  EXPECT_EQ(first.other, "shot");
  EXPECT_EQ(first.otherBody, shot->GetComponent<Rigidbody>());
  // From the ball towards the block, at the underside, touching or at most a step in.
  EXPECT_NEAR(first.normal.x, 0, 1e-3);
  EXPECT_NEAR(first.normal.y, 1, 1e-3);
  EXPECT_NEAR(first.point.y, 5.5f, 0.2f);
  EXPECT_LE(first.separation, 0.01f);
  // The ball sees it from its side, and bounces back down.
  const testing::Recorder& onShot = PhysicsScene::Calls(shot);
  auto enter = std::find_if(onShot.calls.begin(), onShot.calls.end(), [](const auto& k) { return k.kind == CallKind::Enter; });
  ASSERT_NE(enter, onShot.calls.end());
  EXPECT_NEAR(enter->normal.y, -1, 1e-3);
  EXPECT_LT(shot->GetComponent<Rigidbody>()->velocity().y, 0);
  // The trigger on the way was entered on the way up and again on the way down, and held
  // nothing back: the ball reached the block at the speed of a free rise.
  const testing::Recorder& onTrigger = PhysicsScene::Calls(trigger);
  ASSERT_EQ(onTrigger.Count(CallKind::Trigger), 2);
  EXPECT_LT(onTrigger.calls[0].fixedTime, first.fixedTime);
  EXPECT_GT(onTrigger.calls[1].fixedTime, first.fixedTime);
  EXPECT_EQ(onTrigger.Count(CallKind::Enter), 0);
  const float freeRise = (20.0f - std::sqrt(400.0f - 2 * 9.81f * 5.2f)) / 9.81f;  // to y 5.2, the ball's top at 5.5
  EXPECT_NEAR(first.fixedTime, freeRise, 2.5 * Physics::kStepSeconds);
}

TEST(Flight, RigidbodyCallsReadAndChangeAFlyingBodyAtOnce) {
  FlightScene scene;
  GameObject* shot = scene.Shot("shot", {0, 0}, {0, 0});
  scene.Frames(1);
  ASSERT_EQ(FlightScene::Flying(), 1u);
  auto* body = shot->GetComponent<Rigidbody>();
  // One frame of gravity: two steps of 9.81 / 120.
  EXPECT_NEAR(body->velocity().y, -2 * 9.81f * Physics::kStepSeconds, 1e-4);

  body->SetPosition({4, 10, 0});
  EXPECT_NEAR(body->position().x, 4, 1e-6);
  EXPECT_NEAR(shot->transform().position().y, 10, 1e-6);
  body->SetVelocity({0, 0, 0});
  body->AddImpulse({0, 90, 0});
  EXPECT_NEAR(body->velocity().y, 30, 1e-4);
  scene.Frames(1);
  EXPECT_NEAR(shot->transform().position().x, 4, 1e-5);
  EXPECT_GT(shot->transform().position().y, 10.4f);
}

TEST(Flight, ABodyStaysInTheWorldWhileItCanMeetSomethingThatMoves) {
  struct Case {
    const char* name;
    bool shotsMeetEachOther;
    bool gravity;
    size_t flying;
  };
  const Case cases[] = {
      {"shots that cannot meet each other fly", false, true, 2},
      {"shots that can meet each other stay in the world and collide", true, true, 0},
      {"a body without gravity stays in the world", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlightScene scene;
    Physics::SetLayerCollision(kShotLayer, kShotLayer, c.shotsMeetEachOther);
    GameObject* left = scene.Shot("left", {-2, 0}, {6, 0});
    GameObject* right = scene.Shot("right", {2, 0}, {-6, 0});
    if (!c.gravity)
      for (GameObject* go : {left, right}) go->GetComponent<Rigidbody>()->SetUseGravity(false);
    scene.Frames(30);
    EXPECT_EQ(FlightScene::Flying(), c.flying);
    const bool met = PhysicsScene::Calls(left).Count(CallKind::Enter) > 0;
    EXPECT_EQ(met, c.shotsMeetEachOther);
    // Met and bounced apart, or passed through each other.
    EXPECT_EQ(left->transform().position().x < 0, c.shotsMeetEachOther);
  }
}

TEST(Flight, ABodyThatNoLongerQualifiesLandsInTheWorldWhereItIs) {
  FlightScene scene;
  GameObject* shot = scene.Shot("shot", {0, 0}, {0, 10});
  scene.Frames(5);
  ASSERT_EQ(FlightScene::Flying(), 1u);
  const Vector3 before = shot->transform().position();
  auto* body = shot->GetComponent<Rigidbody>();
  const Vector3 velocity = body->velocity();
  // A second shape: no longer one circle.
  GameObject* extra = GameObject::Create("extra");
  extra->transform().SetParent(&shot->transform(), false);
  extra->AddComponent<SphereCollider>()->SetRadius(0.1f);
  scene.Frames(1);
  EXPECT_EQ(FlightScene::Flying(), 0u);
  // It carried on from where the flight left it, at the flight's speed.
  EXPECT_NEAR(shot->transform().position().y, before.y + velocity.y / 60, 0.02f);
  EXPECT_NEAR(body->velocity().y, velocity.y - 9.81f / 60, 1e-3);
  // Without the extra shape it flies again.
  scene.engine.Destroy(extra);
  scene.Frames(2);
  EXPECT_EQ(FlightScene::Flying(), 1u);
}

TEST(Flight, AShotMadeKinematicInFlightLandsInTheWorldAndIsMetThere) {
  FlightScene scene;
  GameObject* shot = scene.Shot("shot", {0, 0}, {0, 10});
  scene.Frames(3);
  ASSERT_EQ(FlightScene::Flying(), 1u);
  shot->GetComponent<Rigidbody>()->SetIsKinematic(true);
  scene.Frames(1);
  EXPECT_EQ(FlightScene::Flying(), 0u);
  // Back in the world, where a moving ball meets it.
  const Vector3 at = shot->transform().position();
  GameObject* ball = scene.Ball("ball", {at.x - 2, at.y, 0}, {6, 0, 0});
  scene.Frames(30);
  EXPECT_GE(PhysicsScene::Calls(ball).Count(CallKind::Enter), 1);
  EXPECT_LT(ball->transform().position().x, at.x);
  EXPECT_NEAR(shot->transform().position().y, at.y, 1e-4);
}

TEST(Flight, ShapesAbsurdlyFarApartLeaveTheGridWorking) {
  FlightScene scene;
  scene.Block("far above", {0, 2e38f}, {2, 1, 0});
  scene.Block("far below", {0, -2e38f}, {2, 1, 0});
  GameObject* block = scene.Block("block", {0, 3}, {2, 1, 0});
  scene.Shot("shot", {0, 0}, {0, 15});
  scene.Frames(30);
  EXPECT_EQ(PhysicsScene::Calls(block).Count(CallKind::Enter), 1);
}

TEST(Flight, AShotWhoseColliderIsSwitchedOffMeetsNothing) {
  FlightScene scene;
  GameObject* block = scene.Block("block", {0, 3}, {2, 1, 0});
  GameObject* shot = scene.Shot("shot", {0, 0}, {0, 15});
  scene.Frames(2);
  shot->GetComponent<SphereCollider>()->SetEnabled(false);
  scene.Frames(30);
  EXPECT_TRUE(PhysicsScene::Calls(block).calls.empty());
  EXPECT_GT(shot->transform().position().y, 3);  // straight through
}

}  // namespace
}  // namespace korvane
