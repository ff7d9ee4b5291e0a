#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/layer_mask.h"
#include "physics_test_scene.h"

namespace korvane {
namespace {

using testing::CallKind;
using testing::PhysicsScene;
using testing::Recorder;

// After the first call every later one must come at the very next step.
void ExpectOneCallPerStep(const Recorder& r) {
  for (size_t i = 1; i < r.calls.size(); ++i)
    EXPECT_NEAR(r.calls[i].fixedTime - r.calls[i - 1].fixedTime, Physics::kStepSeconds, 1e-6) << "call " << i;
}

TEST(Contacts, EnterOnceAtTheFirstTouchingStepThenStayEveryStepWithNormalsTowardsTheReceiver) {
  struct Case {
    const char* name;
    Vector3 start, velocity;
    Vector3 normalOnBlock;  // from the ball towards the block
    float face;             // the block face that is touched, on the axis of travel
  };
  // The block is 2 × 1 at (0, 5): faces at y 4.5 and 5.5, x -1 and 1.
  const Case cases[] = {
      {"from below", {0, 3}, {0, 7}, {0, 1}, 4.5f},
      {"from above", {0, 7}, {0, -7}, {0, -1}, 5.5f},
      {"from the left", {-3, 5}, {7, 0}, {1, 0}, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene scene;
    GameObject* block = scene.Block("block", {0, 5});
    GameObject* ball = scene.Ball("ball", c.start, c.velocity);
    scene.Frames(30);

    const Recorder& onBlock = PhysicsScene::Calls(block);
    const Recorder& onBall = PhysicsScene::Calls(ball);
    ASSERT_GE(onBlock.calls.size(), 5u);
    EXPECT_EQ(onBlock.calls[0].kind, CallKind::Enter);
    EXPECT_EQ(onBlock.Count(CallKind::Enter), 1);
    EXPECT_EQ(onBlock.Count(CallKind::Stay), static_cast<int>(onBlock.calls.size()) - 1);
    ExpectOneCallPerStep(onBlock);
    EXPECT_EQ(onBlock.calls[0].other, "ball");
    EXPECT_EQ(onBlock.calls[0].otherBody, ball->GetComponent<Rigidbody>());

    for (const auto& call : onBlock.calls) {
      EXPECT_NEAR(call.normal.x, c.normalOnBlock.x, 1e-3);
      EXPECT_NEAR(call.normal.y, c.normalOnBlock.y, 1e-3);
    }
    // The ball sees the same contact from its side.
    ASSERT_EQ(onBall.calls.size(), onBlock.calls.size());
    EXPECT_EQ(onBall.calls[0].kind, CallKind::Enter);
    EXPECT_EQ(onBall.calls[0].other, "block");
    EXPECT_EQ(onBall.calls[0].otherBody, nullptr);
    EXPECT_NEAR(onBall.calls[0].normal.x, -c.normalOnBlock.x, 1e-3);
    EXPECT_NEAR(onBall.calls[0].normal.y, -c.normalOnBlock.y, 1e-3);

    // The first touch is reported at its own step: the ball is at most one step of travel in.
    const auto& first = onBlock.calls[0];
    float along = c.normalOnBlock.x != 0 ? first.point.x : first.point.y;
    EXPECT_NEAR(along, c.face, 0.1f);
    EXPECT_LE(first.separation, 0.01f);
    EXPECT_GE(first.separation, -(7.0f * Physics::kStepSeconds + 0.02f));
  }
}

// A body fast enough for its step to be solved in parts meets what lies in its way in the step it
// gets there, stops at its face, and each side gets one call a step, however many parts touched.
TEST(Contacts, AFastBallMeetsABlockInTheStepItReachesItWithOneCallPerStep) {
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {4, 0}, {1, 4, 0});  // left face at x 3.5
  GameObject* ball = scene.Ball("ball", {0, 0}, {600, 0, 0});   // 5 units a step
  scene.engine.Frame(Physics::kStepSeconds);
  const Recorder& onBlock = PhysicsScene::Calls(block);
  ASSERT_EQ(onBlock.calls.size(), 1u) << "met in the first step";
  EXPECT_EQ(onBlock.calls[0].kind, CallKind::Enter);
  EXPECT_NEAR(onBlock.calls[0].normal.x, 1, 1e-3);
  EXPECT_NEAR(onBlock.calls[0].point.x, 3.5f, 0.05f);
  EXPECT_NEAR(ball->transform().position().x, 3.25f, 0.05f) << "stopped at the face, not through it";
  scene.Frames(5);
  EXPECT_EQ(onBlock.Count(CallKind::Enter), 1);
  EXPECT_EQ(onBlock.Count(CallKind::Stay), static_cast<int>(onBlock.calls.size()) - 1);
  ExpectOneCallPerStep(onBlock);
  ExpectOneCallPerStep(PhysicsScene::Calls(ball));
  EXPECT_EQ(PhysicsScene::Calls(ball).calls.size(), onBlock.calls.size());
}

// A step solved in parts reports every pair that touched in any of its parts: a fast ball that is
// inside a trigger only in the first part of its step, and past it by the end, has entered it.
TEST(Contacts, AFastBallEntersATriggerItPassesWithinOneStep) {
  PhysicsScene scene;
  GameObject* pickup = scene.Block("pickup", {1.7f, 0}, {0.5f, 1, 0});  // x 1.45 to 1.95
  pickup->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* ball = scene.Ball("ball", {0, 0}, {600, 0, 0});  // 5 units a step
  scene.engine.Frame(Physics::kStepSeconds);
  EXPECT_NEAR(ball->transform().position().x, 5, 1e-3f) << "a trigger does not stop it";
  EXPECT_EQ(PhysicsScene::Calls(pickup).Count(CallKind::Trigger), 1);
  EXPECT_EQ(PhysicsScene::Calls(ball).Count(CallKind::Trigger), 1);
  scene.Frames(2);
  EXPECT_EQ(PhysicsScene::Calls(pickup).calls.size(), 1u);
}

TEST(Contacts, TriggersReportEntryOnceOnBothSidesAndDoNotStopTheBall) {
  PhysicsScene scene;
  GameObject* pickup = scene.Block("pickup", {0, 5}, {1, 1, 0});
  pickup->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
  scene.Frames(60);

  for (GameObject* go : {pickup, ball}) {
    const Recorder& r = PhysicsScene::Calls(go);
    ASSERT_EQ(r.calls.size(), 1u) << go->name();
    EXPECT_EQ(r.calls[0].kind, CallKind::Trigger);
  }
  EXPECT_EQ(PhysicsScene::Calls(pickup).calls[0].other, "ball");
  EXPECT_EQ(PhysicsScene::Calls(ball).calls[0].other, "pickup");
  EXPECT_GT(ball->GetComponent<Rigidbody>()->position().y, 8.0f);
}

TEST(Contacts, ATriggerShrinkingAroundABallStaysOneEntryAndLeavingAndComingBackEntersAgain) {
  PhysicsScene scene;
  GameObject* pickup = scene.Block("pickup", {0, 0}, {1, 1, 0});
  pickup->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* ball = scene.Ball("ball", {0, 0});
  for (int i = 0; i < 12; ++i) {
    float s = 1.0f - static_cast<float>(i) / 12.0f;
    pickup->transform().SetLocalScale({s, s, 1});
    scene.Frames(1);
  }
  EXPECT_EQ(PhysicsScene::Calls(pickup).Count(CallKind::Trigger), 1);

  pickup->transform().SetLocalScale({1, 1, 1});
  ball->transform().SetPosition({10, 0});
  scene.Frames(2);
  ball->transform().SetPosition({0, 0});
  scene.Frames(2);
  EXPECT_EQ(PhysicsScene::Calls(pickup).Count(CallKind::Trigger), 2);
  EXPECT_EQ(PhysicsScene::Calls(ball).Count(CallKind::Trigger), 2);
}

// Layers of these tests; the engine itself names none.
constexpr int kFire = 1, kPlayer = 2, kLevel = 3;

// Layers 15..31 share one of the solver's filter bits; their pairs are decided by the matrix.
TEST(Contacts, LayerPairsSwitchedOffPassThroughEachOtherWhateverTheOrder) {
  const int fire = kFire, player = kPlayer, level = kLevel;
  constexpr int kHigh = 20, kOtherHigh = 27, kFirstShared = 15, kLastOwn = 14;
  struct Case {
    int ballLayer, blockLayer;
    bool collide;
  };
  const Case cases[] = {{fire, player, false},        {player, fire, false},          {fire, level, true},
                        {player, player, true},       {kHigh, kOtherHigh, false},     {kOtherHigh, kHigh, false},
                        {kHigh, kHigh, true},         {kHigh, 31, true},              {kFirstShared, level, false},
                        {level, kFirstShared, false}, {kLastOwn, level, true},        {kLastOwn, kFirstShared, true},
                        {kHigh, fire, false},         {kFirstShared, kOtherHigh, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("layer " + std::to_string(c.ballLayer) + " against " + std::to_string(c.blockLayer));
    PhysicsScene scene;
    Physics::SetLayerCollision(fire, player, false);
    Physics::SetLayerCollision(kHigh, kOtherHigh, false);
    Physics::SetLayerCollision(kFirstShared, level, false);
    Physics::SetLayerCollision(kHigh, fire, false);
    GameObject* block = scene.Block("block", {0, 5});
    block->SetLayer(c.blockLayer);
    GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
    ball->SetLayer(c.ballLayer);
    scene.Frames(40);
    EXPECT_EQ(Physics::LayersCollide(c.ballLayer, c.blockLayer), c.collide);
    EXPECT_EQ(PhysicsScene::Calls(block).calls.empty(), !c.collide);
    EXPECT_EQ(PhysicsScene::Calls(ball).calls.empty(), !c.collide);
    EXPECT_EQ(ball->GetComponent<Rigidbody>()->position().y > 6.0f, !c.collide);
  }
}

TEST(Contacts, ALayerChangeOrAMatrixChangeEndsAContactThatAlreadyExists) {
  const int fire = kFire, level = kLevel;
  for (bool byMatrix : {false, true}) {
    SCOPED_TRACE(byMatrix ? "matrix" : "layer");
    PhysicsScene scene;
    GameObject* block = scene.Block("block", {0, 5});
    block->SetLayer(level);
    GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
    scene.Frames(20);
    ASSERT_GT(PhysicsScene::Calls(block).Count(CallKind::Stay), 0);

    if (byMatrix) {
      Physics::SetLayerCollision(LayerMask::kDefault, level, false);
    } else {
      Physics::SetLayerCollision(fire, level, false);
      ball->SetLayer(fire);
    }
    size_t before = PhysicsScene::Calls(block).calls.size();
    scene.Frames(20);
    EXPECT_EQ(PhysicsScene::Calls(block).calls.size(), before);
    EXPECT_GT(ball->GetComponent<Rigidbody>()->position().y, 6.0f);
  }
}

TEST(Contacts, LayerNamesAndBadLayers) {
  LogCapture log;
  // Names are whatever the game declares; nothing is named before.
  EXPECT_EQ(LayerMask::NameToLayer("Glass"), -1);
  EXPECT_EQ(LayerMask::LayerToName(kPlayer), "");
  const char* names[] = {"Ground", "Glass", "Rock", "Water"};
  for (int i = 0; i < 4; ++i) LayerMask::SetLayerName(i, names[i]);
  int seen = 0;
  for (const char* n : names) {
    int layer = LayerMask::NameToLayer(n);
    ASSERT_GE(layer, 0) << n;
    EXPECT_EQ(LayerMask::LayerToName(layer), n);
    seen |= 1 << layer;
  }
  EXPECT_EQ(seen, LayerMask::GetMask({"Ground", "Glass", "Rock", "Water"}));
  EXPECT_EQ(LayerMask::NameToLayer("Ground"), LayerMask::kDefault);
  // A second name for a named layer replaces the first; a name already taken is refused, as is
  // a layer that does not exist.
  LayerMask::SetLayerName(3, "Ice");
  EXPECT_EQ(LayerMask::NameToLayer("Water"), -1);
  EXPECT_EQ(LayerMask::NameToLayer("Ice"), 3);
  LayerMask::SetLayerName(5, "Glass");
  EXPECT_EQ(LayerMask::NameToLayer("Glass"), 1);
  EXPECT_EQ(LayerMask::LayerToName(5), "");
  LayerMask::SetLayerName(32, "Sky");
  EXPECT_EQ(LayerMask::NameToLayer("Sky"), -1);
  EXPECT_EQ(log.Count(LogLevel::Error, "already names layer 1"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "layer 32 is outside"), 1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(40), "");

  EXPECT_EQ(LayerMask::GetMask({"Rock", "Nope"}), 1 << LayerMask::NameToLayer("Rock"));
  for (int i = 0; i < 4; ++i) LayerMask::SetLayerName(i, "");
  EXPECT_EQ(LayerMask::NameToLayer("Rock"), -1);
  Physics::SetLayerCollision(0, 32, false);
  EXPECT_TRUE(Physics::LayersCollide(0, 31));
  EXPECT_FALSE(Physics::LayersCollide(-1, 0));
  EXPECT_EQ(log.Count(LogLevel::Error, "Nope"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "layer 32 is outside"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "layer -1 is outside"), 1);

  // An object on a layer that does not exist collides as the default layer, and says so once.
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {0, 5});
  GameObject* ball = scene.Ball("stray", {0, 3}, {0, 7});
  ball->SetLayer(40);
  scene.Frames(30);
  EXPECT_EQ(PhysicsScene::Calls(block).Count(CallKind::Enter), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "'stray' is on layer 40"), 1);
}

TEST(Contacts, AComponentDestroyedOrSwitchedOffDuringTheDeliveryGetsNoLaterCall) {
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {0, 5});
  Ref<Recorder> second = block->AddComponent<Recorder>();
  auto* third = block->AddComponent<Recorder>();
  std::vector<size_t> callsOfSecond;
  PhysicsScene::Calls(block).react = [&](CallKind) {
    if (second) {
      callsOfSecond.push_back(second->calls.size());
      Destroy(second.Get());
    }
    third->SetEnabled(false);
  };
  scene.Ball("ball", {0, 3}, {0, 7});
  scene.Frames(30);
  EXPECT_GT(PhysicsScene::Calls(block).calls.size(), 1u);
  EXPECT_EQ(callsOfSecond, std::vector<size_t>{0});
  EXPECT_TRUE(second.IsMissing());
  EXPECT_TRUE(third->calls.empty());
}

TEST(Contacts, ABallSwitchedOffByOneBlockMakesNoCallsToItselfOrToTheNextBlock) {
  // The ball rises into the joint of two blocks and touches both in the same step; the first
  // block to hear of it puts the ball away (as a pool does) or destroys it.
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "switched off");
    PhysicsScene scene;
    GameObject* left = scene.Block("left", {-1, 5});
    GameObject* right = scene.Block("right", {1, 5});
    GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
    PhysicsScene::Calls(left).react = [&](CallKind) {
      if (destroy) Destroy(ball);
      else ball->SetActive(false);
    };
    scene.Frames(30);
    EXPECT_EQ(PhysicsScene::Calls(left).calls.size(), 1u);
    EXPECT_TRUE(PhysicsScene::Calls(right).calls.empty());
    if (!destroy) {
      EXPECT_TRUE(PhysicsScene::Calls(ball).calls.empty());
    }
    EXPECT_EQ(scene.engine.Find("ball"), nullptr);
  }
}

TEST(Contacts, ABodySwitchedOffAndOnKeepsNoStaleContact) {
  // Either side may be the one that goes away, the moving ball or the static block, and it may
  // come back at once (a pool handing out what it just took back) or a frame later.
  for (bool ballGoes : {true, false})
    for (int framesAway : {0, 1}) {
      SCOPED_TRACE(std::string(ballGoes ? "ball" : "block") + " away for " + std::to_string(framesAway));
      PhysicsScene scene;
      GameObject* block = scene.Block("block", {0, 5});
      GameObject* ball = scene.Ball("ball", {0, 3}, {0, 7});
      scene.Frames(20);
      ASSERT_EQ(PhysicsScene::Calls(block).Count(CallKind::Enter), 1);
      ASSERT_GT(PhysicsScene::Calls(block).Count(CallKind::Stay), 0);

      GameObject* away = ballGoes ? ball : block;
      away->SetActive(false);
      PhysicsScene::Calls(block).calls.clear();
      scene.Frames(framesAway);
      EXPECT_TRUE(PhysicsScene::Calls(block).calls.empty());
      away->SetActive(true);
      scene.Frames(3);
      Recorder& r = PhysicsScene::Calls(block);
      ASSERT_FALSE(r.calls.empty());
      EXPECT_EQ(r.calls[0].kind, CallKind::Enter);
      EXPECT_EQ(r.Count(CallKind::Enter), 1);
    }
}

TEST(Contacts, CallsReachTheObjectOfTheColliderAndTheObjectOfItsBody) {
  PhysicsScene scene;
  GameObject* block = scene.Block("block", {0, 5});
  GameObject* root = GameObject::Create("snake");
  root->transform().SetPosition({0, 2});
  root->AddComponent<Rigidbody>()->SetUseGravity(false);
  root->AddComponent<testing::Pusher>()->velocity = {0, 7};
  root->AddComponent<Recorder>();
  GameObject* part = GameObject::Create("part");
  part->transform().SetParent(&root->transform(), false);
  part->transform().SetLocalPosition({0, 1});
  part->AddComponent<SphereCollider>()->SetRadius(0.25f);
  part->AddComponent<Recorder>();
  scene.Frames(30);

  EXPECT_EQ(PhysicsScene::Calls(root).Count(CallKind::Enter), 1);
  EXPECT_EQ(PhysicsScene::Calls(part).Count(CallKind::Enter), 1);
  const auto& seenByBlock = PhysicsScene::Calls(block).calls.at(0);
  EXPECT_EQ(seenByBlock.otherObject, part);
  EXPECT_EQ(seenByBlock.otherBody, root->GetComponent<Rigidbody>());
  // The part is one unit above the body's centre: the body stops one unit lower.
  EXPECT_NEAR(root->transform().position().y + 1.0f + 0.25f, 4.5f, 0.05f);
}

TEST(Contacts, CopiesOfATemplateGetBodiesOfTheirOwn) {
  PhysicsScene scene;
  Physics::gravity = {0, -9.81f, 0};
  GameObject* floor = scene.Block("floor", {0, 0}, {20, 1, 0});
  GameObject* original = scene.Ball("ball", {0, 50});
  original->GetComponent<Rigidbody>()->SetUseGravity(true);
  GameObject* left = Instantiate(*original);
  left->transform().SetPosition({-5, 2});
  GameObject* right = Instantiate(*original);
  right->transform().SetPosition({5, 4});
  scene.Frames(90);

  EXPECT_EQ(PhysicsScene::Calls(left).Count(CallKind::Enter), 1);
  EXPECT_EQ(PhysicsScene::Calls(right).Count(CallKind::Enter), 1);
  EXPECT_EQ(PhysicsScene::Calls(original).Count(CallKind::Enter), 0);
  EXPECT_EQ(PhysicsScene::Calls(floor).Count(CallKind::Enter), 2);
  EXPECT_NEAR(left->GetComponent<Rigidbody>()->position().x, -5, 1e-3);
  EXPECT_NEAR(right->GetComponent<Rigidbody>()->position().x, 5, 1e-3);
  EXPECT_NEAR(left->transform().position().y, 0.75f, 0.05f);
  // The original, far above, is still falling on its own.
  EXPECT_LT(original->GetComponent<Rigidbody>()->velocity().y, -10.0f);
}

TEST(Contacts, ANewEngineStartsWithAnEmptyWorld) {
  {
    PhysicsScene first;
    first.Block("wall", {0, 0}, {10, 10, 0});
    first.Frames(1);
  }
  PhysicsScene second;
  GameObject* ball = second.Ball("ball", {0, 0});
  second.Frames(5);
  EXPECT_TRUE(PhysicsScene::Calls(ball).calls.empty());

  LogCapture log;
  Physics::Attach(second.engine);
  EXPECT_EQ(log.Count(LogLevel::Warning, "already attached"), 1);
}

}  // namespace
}  // namespace korvane
