// The flight of fire balls: the staggered launch, the removal below the screen, the hit effect's
// colours and the standalone launcher.
#include <gtest/gtest.h>

#include <vector>

#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "snake/ball_blaster.h"
#include "snake/ball_factory.h"
#include "snake/ball_fx.h"
#include "snake/fire_ball.h"
#include "snake_fixture.h"

namespace korvane {
namespace {

class FireBallTest : public SnakeFixture {
 protected:
  FireBallTest() { AppInfo::SetScreenSize(1080, 1920); }
  ~FireBallTest() override { AppInfo::SetScreenSize(0, 0); }

  // A phone's view centred on the origin: 19.2 units high, its bottom edge at y = -9.6.
  void AddCamera() {
    GameObject* o = GameObject::Create("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 0, -10});
    o->AddComponent<Camera>()->SetOrthographicSize(9.6f);
  }
  std::vector<Ball*> FiredBalls() const {
    std::vector<Ball*> out;
    for (GameObject* o : snake.factory->ballsRoot->children())
      if (Ball* b = o->GetComponent<Ball>(); b && o->activeSelf() && b->type == BallType::FireBall) out.push_back(b);
    return out;
  }
};

TEST_F(FireBallTest, AVolleyLeavesOneBallEvery15MillisecondsFromOneUnitAboveTheSnake) {
  BallMovement::paused = true;  // the head stays where it is
  Build();
  paddle().Give(20);
  Frame();
  const long long before = FireBalls::launched;
  paddle().startAutoFire(-1);
  Frame();  // the volley is taken from the pool
  paddle().stopAutoFire();  // one volley; its launches are the balls' own
  const double calledAt = Time::timeAsDouble();
  ASSERT_EQ(FiredBalls().size(), 25u);
  for (const Ball* b : FiredBalls()) EXPECT_FALSE(b->img->enabled()) << "hidden until it leaves";
  EXPECT_EQ(FireBalls::launched, before);

  for (int frame = 1; frame <= 24; ++frame) {
    Frame();
    const double waited = Time::timeAsDouble() - calledAt;
    long long due = 0;
    for (int order = 0; order < 25; ++order)
      if (static_cast<double>(order) * FireBalls::kLaunchStaggerSeconds <= waited + 1e-6) ++due;
    EXPECT_EQ(FireBalls::launched - before, due) << "frame " << frame << ", " << waited << " s after the call";
  }
  // The first ball left one unit above the snake with 90 / mass upwards, less what gravity took.
  const Ball* first = FiredBalls().front();
  EXPECT_TRUE(first->img->enabled());
  EXPECT_TRUE(first->col->enabled());
  const float mass = first->rb->mass();
  EXPECT_GT(first->rb->velocity().y, FireBalls::kLaunchImpulse / mass - 9.81f * 0.5f);
  EXPECT_LT(first->rb->velocity().y, FireBalls::kLaunchImpulse / mass);
}

TEST_F(FireBallTest, ALaunchWhoseNodeHasGoneNeverShowsTheBallAndTheOffScreenTestTakesItBack) {
  Build();
  AddCamera();
  GameObject* from = GameObject::Create("From");
  Ball* ball = FireBalls::Launch(10, from->transform(), nullptr);
  ASSERT_NE(ball, nullptr);
  Destroy(from);
  const long long launched = FireBalls::launched;
  // It falls from the origin: 9.6 units to the bottom edge take 1.4 s; the test runs every 0.6 s.
  bool returned = false;
  for (int frame = 1; frame <= 150 && !returned; ++frame) {
    Frame();
    returned = ball->PoolInstanceIsDestroyed();
    if (!returned) {
      EXPECT_FALSE(ball->img->enabled()) << "frame " << frame;
      if (frame <= 72) {
        EXPECT_GT(ball->transform().position().y, -9.6f) << "still on the screen at frame " << frame;
      }
    }
  }
  EXPECT_TRUE(returned);
  EXPECT_EQ(FireBalls::launched, launched);
  EXPECT_FALSE(ball->IsInvoking()) << "a resting ball keeps no test or launch pending";
}

TEST_F(FireBallTest, ABallThatStaysOnTheScreenIsNotRemoved) {
  Build();
  AddCamera();
  Ball* ball = FireBalls::Launch(0, paddle().transform(), nullptr);
  ball->rb->SetUseGravity(false);
  Frame(180);
  EXPECT_FALSE(ball->PoolInstanceIsDestroyed());
  EXPECT_TRUE(ball->IsInvoking("removeFireBallIfNeeded"));
}

// While the view stands still (a head held under a bar's foot), shots come back down onto the
// blocks on the screen. One that has come to rest there can hit nothing more and would never fall
// below the screen: it goes back to its pool like one that did.
TEST_F(FireBallTest, ABallAtRestOnTopOfABlockOnTheScreenGoesBackToItsPool) {
  Build();
  AddCamera();
  GameObject* top = GameObject::Create("Block");
  top->transform().SetPosition({3, -4, 0});  // clear of the snake
  top->AddComponent<BoxCollider>()->SetSize({2, 2, 1});
  GameObject* from = GameObject::Create("From");
  Ball* ball = FireBalls::Launch(0, from->transform(), nullptr);
  Frame();
  ASSERT_TRUE(ball->img->enabled()) << "launched";
  // Dropped just above the block's top edge (y = -3) instead of waiting for the whole shot.
  ball->rb->SetVelocity({0, 0, 0});
  ball->rb->SetPosition({3, -2.2f, 0});

  double restingSince = -1;
  Vector3 last = ball->transform().position();
  for (int frame = 0; frame < 10 * 60 && !ball->PoolInstanceIsDestroyed(); ++frame) {
    Frame();
    if (ball->PoolInstanceIsDestroyed()) break;  // its pool has reset its position
    const Vector3 now = ball->transform().position();
    if ((now - last).SqrMagnitude() > 1e-8f) restingSince = -1;
    else if (restingSince < 0) restingSince = Time::timeAsDouble();
    last = now;
    EXPECT_GT(now.y, -3.0f) << "it lies on the block, on the screen";
  }
  ASSERT_TRUE(ball->PoolInstanceIsDestroyed()) << "still in play on top of the block at " << last.y;
  ASSERT_GE(restingSince, 0) << "it went back while still moving";
  EXPECT_LE(Time::timeAsDouble() - restingSince, 2 * FireBalls::kRemoveTestSeconds + 0.05);
  EXPECT_FALSE(ball->IsInvoking()) << "a resting ball keeps no test or launch pending";
}

TEST_F(FireBallTest, ABallStillFlyingOrFadingAfterAHitIsNotTakenForOneAtRest) {
  Build();
  AddCamera();
  GameObject* from = GameObject::Create("From");
  from->transform().SetPosition({3, -8, 0});  // clear of the snake
  // Through its apex (3 s after the launch) the shot slows down but never stops.
  Ball* flying = FireBalls::Launch(0, from->transform(), nullptr);
  Frame(5 * 60);
  EXPECT_FALSE(flying->PoolInstanceIsDestroyed());
  // A ball that hit a block stands still, hidden, while its trail fades for 1.5 s.
  Ball* hit = FireBalls::Launch(0, paddle().transform(), nullptr);
  Frame(40);
  hit->Hit(nullptr, 0, hit->transform().position(), Color::White());
  Frame(static_cast<int>(FireBalls::kReturnAfterHitSeconds * 60) - 6);
  EXPECT_FALSE(hit->PoolInstanceIsDestroyed()) << "returned before its trail had faded";
  Frame(12);
  EXPECT_TRUE(hit->PoolInstanceIsDestroyed());
}

TEST_F(FireBallTest, TheHitColourSetsTheMaximumAndOnRequestTheMinimum) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  struct Case {
    bool minAsWell;
    Color min, max;
  } const cases[] = {{true, green, green}, {false, red, green}};
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create("Fx");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.startColor = MinMaxColor(red, blue);
    auto* fx = o->AddComponent<BallFx>();
    fx->particleSystemComponent = ps;
    fx->setFXColor(green, c.minAsWell);
    EXPECT_EQ(ps->main.startColor.colorMin, c.min) << c.minAsWell;
    EXPECT_EQ(ps->main.startColor.colorMax, c.max) << c.minAsWell;
    EXPECT_EQ(ps->main.startColor.mode, MinMaxColor::Mode::TwoColors) << "the template's mode stays";
  }
}

TEST_F(FireBallTest, TheBlockColourReachesEveryParticleSystemOfTheEffect) {
  GameObject* o = GameObject::Create("Burst");
  auto* outer = o->AddComponent<ParticleSystem>();
  outer->main.startColor = MinMaxColor(Color::White(), Color::Clear());
  GameObject* child = GameObject::Create("Sparks");
  child->transform().SetParent(&o->transform(), false);
  auto* inner = child->AddComponent<ParticleSystem>();
  auto* fx = o->AddComponent<BallFx>();
  const Color cyan{0, 1, 1, 1};
  fx->setBlockFXColor(cyan);
  for (const ParticleSystem* ps : {outer, inner}) {
    EXPECT_EQ(ps->main.startColor.mode, MinMaxColor::Mode::Color);
    EXPECT_EQ(ps->main.startColor.color(), cyan);
  }
}

TEST_F(FireBallTest, AnEffectWithoutAPoolIsDestroyedOnceItsParticlesHaveDied) {
  GameObject* o = GameObject::Create("Burst");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->main.duration = 0.1f;
  ps->main.startLifetime = 0.2f;
  auto* fx = o->AddComponent<BallFx>();
  fx->particleSystemComponent = ps;
  Ref<GameObject> burst = o;
  Frame(10);
  EXPECT_TRUE(burst) << "its particles still fly";
  Frame(20);
  EXPECT_FALSE(burst);
}

TEST_F(FireBallTest, TheBlasterFiresItsNumberOnEveryTickAndNothingWithNone) {
  Build();
  GameObject* o = GameObject::Create("Blaster");
  auto* blaster = o->AddComponent<BallBlaster>();
  blaster->number = 0;
  blaster->speed = 0.1f;
  Frame(30);
  EXPECT_TRUE(FiredBalls().empty());
  blaster->number = 3;
  Frame(12);  // two ticks
  const std::vector<Ball*> fired = FiredBalls();
  ASSERT_EQ(fired.size(), 6u);
  EXPECT_EQ(fired.front()->gameObject()->name().rfind("Fire-", 0), 0u);
  for (const Ball* b : fired) EXPECT_FALSE(b->paddle) << "the blaster's balls belong to no snake";
}

}  // namespace
}  // namespace korvane
