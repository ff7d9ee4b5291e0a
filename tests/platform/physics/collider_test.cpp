/*
 * Checks how box and sphere colliders turn their own settings and their transforms into world
 * shapes, and how the physics step reacts when those settings change. The first two tests never
 * run a frame: they set values and read bounds, getters or captured log entries straight back. The
 * other two run frames and judge by the calls recorded on the objects and by where the ball ends
 * up. A PhysicsScene is created before any object in each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "physics_test_scene.h"

namespace korvane {
namespace {

using testing::PhysicsScene;

// The tolerance is absolute, which absorbs the rounding a quarter turn leaves in values that
// should be zero.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Colliders, WorldBoundsFollowTheTransform) {
  PhysicsScene scene;
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetLocalScale({2, 2, 1});

  struct Case {
    const char* name;
    bool sphere;
    // For a sphere only the x of sizeOrRadius is read, as the radius.
    Vector3 sizeOrRadius, center, localPosition, localScale;
    float degrees;
    Vector3 wantCenter, wantExtents;
  };
  // The parent sits at x 10 with scale 2. Sphere: scales 2 × 1 and 2 × 3, the larger gives 0.5 × 6
  // = 3. Turned box: half sizes 1 and 0.5 double to 2 and 1, then swap. Offset box: x is 10 + 1 ×
  // 2 = 12, y is 1 × 2 = 2.
  const Case cases[] = {
      {"sphere, larger plane scale wins", true, {0.5f, 0, 0}, {}, {0, 0, 0}, {1, 3, 1}, 0, {10, 0, 0}, {3, 3, 3}},
      {"box turned a quarter", false, {2, 1, 0}, {}, {0, 0, 0}, {1, 1, 1}, 90, {10, 0, 0}, {1, 2, 0}},
      {"box with a centre offset", false, {2, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, 0, {12, 2, 0}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = GameObject::Create(c.name);
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(c.localPosition);
    go->transform().SetLocalScale(c.localScale);
    go->transform().SetLocalEulerAngles({0, 0, c.degrees});
    Collider* col;
    if (c.sphere) {
      auto* s = go->AddComponent<SphereCollider>();
      s->SetRadius(c.sizeOrRadius.x);
      col = s;
    } else {
      auto* b = go->AddComponent<BoxCollider>();
      b->SetSize(c.sizeOrRadius);
      col = b;
    }
    col->SetCenter(c.center);
    // Read without running a frame, so the bounds must already reflect the setters above.
    Bounds b = col->bounds();
    ExpectNear(b.center, c.wantCenter);
    ExpectNear(b.extents, c.wantExtents);
  }
}

TEST(Colliders, BadShapesAndMaterialsAreRefused) {
  PhysicsScene scene;
  GameObject* go = GameObject::Create("thing");
  auto* sphere = go->AddComponent<SphereCollider>();
  auto* box = go->AddComponent<BoxCollider>();
  LogCapture log;
  sphere->SetRadius(-1);
  sphere->SetRadius(NAN);
  // One bad component refuses the whole vector: z stays 1 below, although 0 was passed.
  box->SetSize({1, -2, 0});
  box->SetSize({INFINITY, 1, 0});
  box->SetCenter({NAN, 0, 0});
  box->SetMaterial({1.5f, 0.2f});
  box->SetMaterial({0.5f, -1});
  EXPECT_EQ(log.Count(LogLevel::Error, "SphereCollider.radius"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "BoxCollider.size"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "Collider.center"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Collider.material"), 2);
  EXPECT_EQ(sphere->radius(), 0.5f);
  EXPECT_EQ(box->size(), (Vector3{1, 1, 1}));
  EXPECT_EQ(box->center(), Vector3{});
  EXPECT_EQ(box->material(), PhysicsMaterial{});

  // A flat box is the usual case and is kept as it is.
  box->SetSize({6, 19.2f, 0});
  EXPECT_EQ(box->size(), (Vector3{6, 19.2f, 0}));
  // Still the 2 + 2 + 1 + 2 refusals from above, so the flat size logged nothing.
  EXPECT_EQ(log.Entries().size(), 7u);
}

TEST(Colliders, ASwitchedOffColliderTouchesNothingAndComesBackWithItsObject) {
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {0, 5});
  GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
  auto* col = ball->GetComponent<SphereCollider>();
  col->SetEnabled(false);
  scene.Frames(30);
  EXPECT_TRUE(PhysicsScene::Calls(block).calls.empty());
  // Past the block's top face at 5.5, so the ball went through.
  EXPECT_GT(ball->transform().position().y, 6);

  ball->GetComponent<testing::Pusher>()->velocity = {0, -7};
  col->SetEnabled(true);
  scene.Frames(30);
  EXPECT_EQ(PhysicsScene::Calls(block).Count(testing::CallKind::Enter), 1);
  // Resting on the top face: 5.5 plus the ball's radius of 0.25.
  EXPECT_NEAR(ball->transform().position().y, 5.75f, 0.05f);
}

// Nothing moves here: each change alone grows the block onto the ball, and the step must see it
// although no position changed (a resting collider's shape is looked at only after a change).
TEST(Colliders, AStillShapeThatGrowsOntoABallTouchesItAtTheNextStep) {
  struct Case {
    const char* what;
    std::function<void(GameObject& block, GameObject& parent, GameObject& ball)> grow;
  };
  // The ball's underside is at 2 - 0.25 = 1.75 and the block's top at 0.5. Each of the first five
  // changes lifts that top to 2; the last lowers the underside to 2 - 1.6 = 0.4.
  const Case cases[] = {
      {"the block's size", [](GameObject& b, GameObject&, GameObject&) { b.GetComponent<BoxCollider>()->SetSize({2, 4, 0}); }},
      {"the block's centre", [](GameObject& b, GameObject&, GameObject&) { b.GetComponent<BoxCollider>()->SetCenter({0, 1.5f, 0}); }},
      {"the block's scale", [](GameObject& b, GameObject&, GameObject&) { b.transform().SetLocalScale({1, 4, 1}); }},
      {"the parent's scale", [](GameObject&, GameObject& p, GameObject&) { p.transform().SetLocalScale({1, 4, 1}); }},
      {"the block turned", [](GameObject& b, GameObject&, GameObject&) { b.transform().SetLocalEulerAngles({0, 0, 90}); }},
      {"the ball's radius", [](GameObject&, GameObject&, GameObject& ball) { ball.GetComponent<SphereCollider>()->SetRadius(1.6f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene scene;
    GameObject* parent = GameObject::Create("field");
    GameObject* block = scene.Block("block", {0, 0}, {4, 1, 0});
    block->transform().SetParent(&parent->transform(), false);
    GameObject* ball = scene.Ball("ball", {0, 2});
    scene.Frames(3);
    // An earlier touch would make the Enter counted below prove nothing about the change.
    ASSERT_TRUE(PhysicsScene::Calls(ball).calls.empty());
    c.grow(*block, *parent, *ball);
    scene.Frames(1);
    EXPECT_EQ(PhysicsScene::Calls(ball).Count(testing::CallKind::Enter), 1);
  }
}

}  // namespace
}  // namespace korvane
