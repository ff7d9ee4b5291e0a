// The firing schedule of the snake: volley sizes, the hold-back counter and the ways firing stops.
#include <gtest/gtest.h>

#include "snake/ball_factory.h"
#include "snake/fire_ball.h"
#include "snake_fixture.h"

namespace korvane {
namespace {

class AutoFireTest : public SnakeFixture {
 protected:
  // A snake of `count` balls, its first frame run.
  void BuildWith(int count) {
    Build();
    if (count > paddle().BallCount()) paddle().Give(count - paddle().BallCount());
    Frame();
    ASSERT_EQ(paddle().BallCount(), count);
  }
  // Fire balls taken from the pool so far (shown or still waiting to leave).
  int FireBallsInPlay() const {
    int n = 0;
    for (GameObject* o : snake.factory->ballsRoot->children())
      if (const Ball* b = o->GetComponent<Ball>(); b && o->activeSelf() && b->type == BallType::FireBall) ++n;
    return n;
  }
  void PutFireBallsAway() {
    for (GameObject* o : snake.factory->ballsRoot->children())
      if (Ball* b = o->GetComponent<Ball>(); b && o->activeSelf() && b->type == BallType::FireBall) b->BackToPool(0);
  }
};

TEST_F(AutoFireTest, AVolleyIsTheForcedSizeOrTheBallCountCappedAt25) {
  struct Case {
    int balls, forced, volley;
  } const cases[] = {{5, -1, 5}, {5, 8, 8}, {12, -1, 12}, {12, 0, 12}, {25, -1, 25}, {40, -1, 25}, {40, 30, 25}};
  BuildWith(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.balls << " balls, forced " << c.forced);
    if (c.balls > paddle().BallCount()) paddle().Give(c.balls - paddle().BallCount());
    Frame();
    ASSERT_EQ(FireBallsInPlay(), 0);
    paddle().startAutoFire(c.forced);
    Frame();  // the first tick runs at the next invocation pass
    EXPECT_EQ(FireBallsInPlay(), c.volley);
    Frame(12);  // 0.2 s later, the second
    EXPECT_EQ(FireBallsInPlay(), 2 * c.volley);
    EXPECT_EQ(paddle().BallCount(), c.balls) << "firing never shortens the snake";
    paddle().stopAutoFire();
    PutFireBallsAway();
  }
}

TEST_F(AutoFireTest, TheIntrosVolleysKeepTheirSizeWhenTheFingerStartsFiringDuringThem) {
  BuildWith(12);
  paddle().startAutoFire(8);
  paddle().startAutoFire(-1);
  EXPECT_EQ(paddle().forcedAutoFireNb, 8);
  Frame();
  EXPECT_EQ(FireBallsInPlay(), 8);
}

TEST_F(AutoFireTest, TicksAreSkippedWhileHeldBackAndResumeAfter15PhysicsSteps) {
  BuildWith(10);
  Paddle::pauseAutoFire = 15;  // a counted hit
  paddle().startAutoFire(-1);
  Frame();
  EXPECT_EQ(FireBallsInPlay(), 0) << "the tick at once is skipped, not delayed";
  EXPECT_EQ(Paddle::pauseAutoFire, 13) << "the head's mover counts down once a physics step";
  Frame(6);
  EXPECT_EQ(FireBallsInPlay(), 0) << "no tick comes between the schedule's ticks";
  Frame(6);  // the tick 0.2 s after the first, 24 steps after the hit
  EXPECT_EQ(FireBallsInPlay(), 10);
}

TEST_F(AutoFireTest, StoppingWhenIdleChangesNothingAndANewSnakeWaitsForTheFinger) {
  BuildWith(6);
  Paddle::pauseAutoFire = 7;
  paddle().stopAutoFire();
  EXPECT_FALSE(paddle().autoFire);
  EXPECT_EQ(Paddle::pauseAutoFire, 7);

  Paddle::pauseAutoFire = -1;
  paddle().startAutoFire(-1);
  Frame();
  ASSERT_EQ(FireBallsInPlay(), 6);
  Frame(5);  // the volley has left
  // A revive launches a new snake: no volley until the next touch starts them again.
  paddle().startNewSnake(false);
  EXPECT_FALSE(paddle().autoFire);
  EXPECT_EQ(Paddle::pauseAutoFire, -1);
  EXPECT_EQ(paddle().forcedAutoFireNb, -1);
  const long long fired = FireBalls::launched;
  Frame(60);
  EXPECT_EQ(FireBalls::launched, fired);
  paddle().startAutoFire(-1);
  Frame(2);
  EXPECT_GT(FireBalls::launched, fired);
}

}  // namespace
}  // namespace korvane
