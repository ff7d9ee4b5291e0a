/*
 * Follows single balls as they change role, return to their pool and end the invincibility look.
 * Each test builds a snake, takes a ball from the factory or from the snake, calls a role setter,
 * BackToPool or stopInvinsibleAnim, and reads the image, body and trail. Effects due at once are
 * checked before any frame runs; delayed ones are reached by stepping frames of 1/60 s.
 */
#include "snake/ball.h"

#include <gtest/gtest.h>

#include "platform/render/trail_renderer.h"
#include "session/main_loop.h"
#include "snake/ball_factory.h"
#include "snake/ball_manager.h"
#include "snake_fixture.h"

namespace korvane {
namespace {

using BallTest = SnakeFixture;

TEST_F(BallTest, AFireBallKeepsItsTrailInTheFireColourAndSnakeBallsLoseIt) {
  Build();
  // Set before the role is taken, because setAsFireBall copies this colour to the image and to the
  // start of the trail.
  snake.ballManager->currentFireColor = Color(0, 1, 0, 1);
  Ball* fire = snake.factory->CreateBall();
  ASSERT_TRUE(fire->trail) << "a fresh copy has the template's streak";
  fire->setAsFireBall(0);
  EXPECT_EQ(fire->type, BallType::FireBall);
  EXPECT_EQ(fire->gameObject()->layer(), MainLoop::fireLayer);
  EXPECT_TRUE(fire->rb->useGravity());
  EXPECT_EQ(fire->img->color, Color(0, 1, 0, 1));
  auto* trail = fire->trail->GetComponent<TrailRenderer>();
  EXPECT_EQ(trail->colorGradient.Evaluate(0), Color(0, 1, 0, 1));
  EXPECT_EQ(trail->colorGradient.Evaluate(1), Color(0, 0, 0, 0));

  // Every ball of the snake was dressed as head or body: none has a streak left.
  for (const Ref<Ball>& b : paddle().balls) EXPECT_FALSE(b->trail);
  fire->setAsDefaultBall();
  Frame();
  EXPECT_FALSE(fire->trail);
  EXPECT_FALSE(fire->rb->useGravity());
}

TEST_F(BallTest, AFireBallLeavesPlayAtOnceAndReturnsToThePoolLater) {
  Build();
  Ball* fire = snake.factory->CreateBall();
  fire->setAsFireBall(0);
  // Counted as copies in use: the pool keeps making copies ahead of need meanwhile.
  auto inUse = [&] { return snake.factory->size - snake.factory->restingCount(); };
  const int used = inUse();
  fire->BackToPool(1.5f);
  EXPECT_FALSE(fire->img->enabled());
  EXPECT_FALSE(fire->rb->detectCollisions());
  EXPECT_TRUE(fire->rb->isKinematic());
  // 89 frames are 1.48 s, just short of the 1.5 s delay, and two more make 1.52 s. Frame 90 itself
  // is left out, as rounding could put it on either side.
  Frame(89);
  EXPECT_FALSE(fire->PoolInstanceIsDestroyed()) << "its trail is still fading";
  Frame(2);
  EXPECT_TRUE(fire->PoolInstanceIsDestroyed());
  EXPECT_EQ(inUse(), used - 1);
}

TEST_F(BallTest, TakingARoleCancelsAPendingReturn) {
  Build();
  Ball* fire = snake.factory->CreateBall();
  fire->setAsFireBall(0);
  fire->BackToPool(1.5f);
  fire->setAsFireBall(1);  // re-used before its return came due
  EXPECT_TRUE(fire->rb->detectCollisions());
  EXPECT_FALSE(fire->rb->isKinematic());
  // Two seconds, well past the 1.5 s at which the cancelled return would have come.
  Frame(120);
  EXPECT_FALSE(fire->PoolInstanceIsDestroyed());
}

TEST_F(BallTest, StoppingTheInvincibilityLookOnlyActsWhileItRuns) {
  Build();
  Ball& body = ball(1);
  body.img->color = Color(0, 0, 1, 1);
  body.stopInvinsibleAnim();
  EXPECT_EQ(body.img->color, Color(0, 0, 1, 1)) << "no cycle: no role reset";
  // Only the flag is set and no cycle is started, so the reset to white shows that the stop goes
  // by this flag.
  body.invinsibleAnimInProgress = true;
  body.stopInvinsibleAnim();
  EXPECT_EQ(body.img->color, Color::White());
  EXPECT_FALSE(body.invinsibleAnimInProgress);
}

}  // namespace
}  // namespace korvane
