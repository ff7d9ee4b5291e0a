// The star's look on the balls: the colour cycle of one ball, its start and stop on the whole
// snake, on balls made or fired during the star, and the star's eight seconds end to end.
#include <gtest/gtest.h>

#include <string>

#include "level/bonus.h"
#include "platform/render/trail_renderer.h"
#include "platform/tween/tweens.h"
#include "scene/scene_fixture.h"
#include "snake/ball_factory.h"
#include "snake/ball_manager.h"
#include "snake/ball_movement.h"
#include "snake/fire_ball.h"

namespace korvane {
namespace {

constexpr Color kOrange{1, 152.0f / 255.0f, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

InvincibleCycles& SharedCycles() { return BallManager::Instance()->cycles; }
bool Cycles(const Ball& ball) { return SharedCycles().IsRunning(ball.invinsibleCycle); }
Color Entry(int i) { return InvincibleColors::kColors[((i % 7) + 7) % 7]; }

void ExpectColor(Color actual, Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-3f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-3f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-3f) << what;
}

// The snake alone, in the menu, with no block to end it.
class InvincibilityTest : public SceneFixture {
 protected:
  void SetUp() override {
    parts.level = false;
    Build();
  }
  Ball& ball(int i) { return *paddle().balls[static_cast<size_t>(i)]; }
  Material* starMaterial() { return BallManager::Instance()->InvinsibleMat.Get(); }
  Ball& FireOne(int order) { return *FireBalls::Launch(order, paddle().transform(), &paddle()); }
};

TEST_F(InvincibilityTest, TheSceneGivesTheBallsAStarMaterialAndNoneOtherwise) {
  ASSERT_NE(starMaterial(), nullptr);
  EXPECT_EQ(head().img->material.Get(), nullptr);
  EXPECT_EQ(ball(1).img->material.Get(), nullptr);
}

// A ball's cycle from entry i, sampled half a step length apart so that every sample lies well
// inside a tween or a pause. Normal steps: a d-second tween to the colour, a 2d pause; under
// the low-definition setting the colour changes at once and only the pause is left.
TEST_F(InvincibilityTest, TheCycleStartsBlackAndStepsThroughTheColoursFromItsEntryEndlessly) {
  struct Case {
    bool lowDef;
    int entry;
  } const cases[] = {{false, 0}, {false, 3}, {false, 6}, {false, -1}, {true, 0}, {true, 4}};
  for (const Case& c : cases) {
    const std::string what = "lowDef " + std::to_string(c.lowDef) + " entry " + std::to_string(c.entry);
    loop().gameConfig.LowDefInvincibleAnims = c.lowDef;
    Ball& body = ball(1);
    const float d = c.lowDef ? 0.04f : 0.02f;
    const float step = c.lowDef ? 2 * d : 3 * d;
    body.doInvinsibleAnim(c.entry);
    ExpectColor(body.img->color, Color::Black(), what + ": black at once");
    // Half of d in: the low-definition colour is there already, the tween only half way.
    Frame(1, d / 2);
    if (c.lowDef) {
      ExpectColor(body.img->color, Entry(c.entry), what + ": at once");
    } else {
      // Every entry has a full channel; half way it is neither dark nor full.
      const Color e = Entry(c.entry);
      const float shown = e.r == 1 ? body.img->color.r : e.g == 1 ? body.img->color.g : body.img->color.b;
      EXPECT_GT(shown, 0.05f) << what << ": on its way from black";
      EXPECT_LT(shown, 0.95f) << what << ": not there yet";
    }
    // Then the last half d of every step, through two whole loops.
    float t = d / 2;
    for (int s = 0; s < 14; ++s) {
      const float sample = static_cast<float>(s) * step + step - d / 2;
      Frame(1, sample - t);
      t = sample;
      ExpectColor(body.img->color, Entry(c.entry + s), what + " step " + std::to_string(s));
    }
    EXPECT_TRUE(Cycles(body)) << what;
    body.stopInvinsibleAnim();
  }
}

TEST_F(InvincibilityTest, TheLookPutsTheStarMaterialOnAndStartingItAgainLeavesOneCycle) {
  Ball& body = ball(2);
  const int32_t before = SharedCycles().running();
  body.doInvinsibleAnim(0);
  EXPECT_TRUE(body.invinsibleAnimInProgress);
  EXPECT_EQ(body.img->material.Get(), starMaterial());
  body.doInvinsibleAnim(3);
  Frame(1, 0.03f);
  ExpectColor(body.img->color, Entry(3), "the second cycle's entry");
  EXPECT_EQ(SharedCycles().running(), before + 1) << "exactly one cycle for the ball";
}

// Stopping dresses a head or body ball for its role again, material included; a fire ball
// keeps what it shows.
TEST_F(InvincibilityTest, StoppingTheLookDressesHeadAndBodyAgainAndLeavesAFireBallAsItIs) {
  Ball& fire = FireOne(0);
  struct Case {
    Ball* ball;
    BallType role;
    bool restored;
    Color color;  // when restored
  } const cases[] = {
      {&head(), BallType::MainBall, true, kOrange},
      {&ball(1), BallType::Default, true, Color::White()},
      {&fire, BallType::FireBall, false, {}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.role));
    c.ball->doInvinsibleAnim(2);
    Frame(1, 0.03f);
    const Color shown = c.ball->img->color;
    c.ball->stopInvinsibleAnim();
    EXPECT_FALSE(c.ball->invinsibleAnimInProgress) << what;
    EXPECT_FALSE(Cycles(*c.ball)) << what;
    EXPECT_EQ(c.ball->type, c.role) << what;
    if (c.restored) {
      EXPECT_EQ(c.ball->img->color, c.color) << what;
      EXPECT_EQ(c.ball->img->material.Get(), nullptr) << what;
    } else {
      EXPECT_EQ(c.ball->img->color, shown) << what;
      EXPECT_EQ(c.ball->img->material.Get(), starMaterial()) << what;
    }
    Frame(1, 0.05f);
    EXPECT_EQ(c.ball->img->color, c.restored ? c.color : shown) << what << ": nothing colours it on";
  }
}

// A role setter or the pool ends the cycle; a later stop must then not dress the ball again.
TEST_F(InvincibilityTest, ACycleEndedByARoleIsNoLongerRunningForALaterStop) {
  Ball& body = ball(1);
  body.doInvinsibleAnim(0);
  body.setAsDefaultBall();
  EXPECT_FALSE(body.invinsibleAnimInProgress);
  EXPECT_FALSE(Cycles(body));
  EXPECT_EQ(body.img->material.Get(), nullptr);
  body.img->color = kBlue;
  body.stopInvinsibleAnim();
  EXPECT_EQ(body.img->color, kBlue) << "no cycle: no role reset";
}

TEST_F(InvincibilityTest, TheSnakesLookStartsEachBallAtItsIndexAndItsEndRestoresTheRoles) {
  paddle().Give(4);
  const int n = paddle().BallCount();
  ASSERT_GE(n, 7);
  paddle().doInvinsibleAnim();
  Frame(1, 0.03f);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(Cycles(ball(i))) << i;
    ExpectColor(ball(i).img->color, Entry(i), "ball " + std::to_string(i));
    EXPECT_EQ(ball(i).img->material.Get(), starMaterial()) << i;
  }
  paddle().stopInvinsibleAnim();
  for (int i = 0; i < n; ++i) {
    EXPECT_FALSE(Cycles(ball(i))) << i;
    EXPECT_EQ(ball(i).img->color, i == 0 ? kOrange : Color::White()) << i;
    EXPECT_EQ(ball(i).img->material.Get(), nullptr) << i;
    EXPECT_EQ(ball(i).type, i == 0 ? BallType::MainBall : BallType::Default) << i;
  }
}

// Balls given during the star cycle from their index in the batch made; the old tail, which
// the gift dresses again, keeps cycling too. Outside the star nothing cycles.
TEST_F(InvincibilityTest, BallsGivenDuringTheStarCycleAndOutsideItDoNot) {
  for (bool invincible : {false, true}) {
    loop().invincible = invincible;
    const int before = paddle().BallCount();
    paddle().Give(3);
    Frame(1, 0.03f);
    for (int i = before - 1; i < before + 3; ++i) EXPECT_EQ(Cycles(ball(i)), invincible) << invincible << " ball " << i;
    if (invincible)
      for (int k = 0; k < 3; ++k) ExpectColor(ball(before + k).img->color, Entry(k), "given ball " + std::to_string(k));
  }
}

TEST_F(InvincibilityTest, AFireBallOfTheStarCyclesFromItsOrderWithABlueTrailUntilItGoesBackToThePool) {
  loop().invincible = true;
  BallManager::Instance()->currentFireColor = Color(0, 1, 0, 1);
  Ball& fire = FireOne(3);
  EXPECT_TRUE(Cycles(fire));
  auto* trail = fire.trail->GetComponent<TrailRenderer>();
  EXPECT_EQ(trail->colorGradient.Evaluate(0), kBlue);
  Frame(1, 0.03f);
  ExpectColor(fire.img->color, kBlue, "order 3 starts with blue");
  EXPECT_EQ(fire.img->material.Get(), starMaterial());
  fire.BackToPool(0);
  EXPECT_FALSE(Cycles(fire));
  EXPECT_FALSE(fire.invinsibleAnimInProgress);

  // The star over, the ball taken for a fire ball again is a plain one.
  loop().invincible = false;
  fire.setAsFireBall(0);
  fire.fire(0, paddle().transform());
  EXPECT_FALSE(Cycles(fire));
  EXPECT_EQ(fire.img->color, Color(0, 1, 0, 1));
  EXPECT_EQ(fire.img->material.Get(), nullptr);
}

TEST_F(InvincibilityTest, TheStarLastsEightSecondsInTheStarsLookAndASecondStarChangesNothing) {
  paddle().Give(2);
  BallMovement& mover = *head().movementController;
  const int speed = mover.VerticalSpeed;
  loop().startBonusStar();
  EXPECT_TRUE(loop().invincible);
  EXPECT_GT(mover.VerticalSpeed, speed);
  for (int i = 0; i < paddle().BallCount(); ++i) EXPECT_TRUE(Cycles(ball(i))) << i;
  Frame(180);  // 3 s
  loop().startBonusStar();
  Frame(295);
  EXPECT_TRUE(loop().invincible) << "just before the 8 s";
  Frame(10);
  EXPECT_FALSE(loop().invincible) << "the second star did not lengthen the first";
  for (int i = 0; i < paddle().BallCount(); ++i) {
    EXPECT_FALSE(Cycles(ball(i))) << i;
    EXPECT_EQ(ball(i).img->color, i == 0 ? kOrange : Color::White()) << i;
    EXPECT_EQ(ball(i).img->material.Get(), nullptr) << i;
  }
  Frame(150);  // the climb eases back over 2 s
  EXPECT_EQ(mover.VerticalSpeed, speed);
}

}  // namespace
}  // namespace korvane
