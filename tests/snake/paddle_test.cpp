/*
 * Drives a snake through whole frames and compares where its balls stand, and which role each one
 * holds, with what the head's own movement predicts. The head leaves a trail of points, and every
 * body ball stands a summed distance back along it, so the tests either let the head climb or
 * place it by hand and then measure. Pausing the mover before the first frame gives a known start
 * with the whole body on the head. The later tests cover giving balls, dressing them by role and
 * recycling them through the pool.
 */
#include <gtest/gtest.h>

#include <vector>

#include "session/main_loop.h"
#include "snake/ball_factory.h"
#include "snake/ball_manager.h"
#include "snake_fixture.h"

namespace korvane {
namespace {

constexpr float kEps = 1e-4f;

// The point `distance` back along a path given from its newest point to its oldest.
Vector3 BackAlong(const std::vector<Vector3>& newestFirst, float distance) {
  // Whole segments are used up until the rest of the distance falls inside one. With segments of
  // 0.15 and a distance of 0.4, two are passed, 0.1 remains and the answer lies two thirds along
  // the third. A distance beyond the path gives its oldest point, so the path must not be empty.
  for (size_t k = 0; k + 1 < newestFirst.size(); ++k) {
    float length = Vector3::Distance(newestFirst[k], newestFirst[k + 1]);
    if (distance <= length) return Vector3::Lerp(newestFirst[k], newestFirst[k + 1], distance / length);
    distance -= length;
  }
  return newestFirst.back();
}

using PaddleTest = SnakeFixture;

TEST_F(PaddleTest, ANewSnakeAtRestKeepsItsBodyOnTheHeadThenUnfoldsOneBallPerGap) {
  // Set before Build, because Build already runs a frame.
  BallMovement::paused = true;  // nothing moves the head
  Build();
  Frame(10);
  ASSERT_EQ(paddle().BallCount(), 5);
  Vector3 head = at(0);
  EXPECT_EQ(paddle().points.size(), 2u);
  EXPECT_EQ(paddle().points[0], paddle().points[1]);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(at(i), head) << "ball " << i;

  BallMovement::paused = false;
  // The head climbs at 7 units a second; ball i leaves the head once it has climbed i gaps.
  for (int frame = 1; frame <= 40; ++frame) {
    Frame();
    float climbed = at(0).y - head.y;
    // The head climbs about 0.117 a frame, so the 0.12 margin leaves out the frame just before a
    // ball departs. Ball 1 departs at 0.6: it is still held to the start at frame 4 (0.467),
    // unchecked at frame 5 (0.583) and must trail by 0.6 from frame 6 (0.7).
    for (int i = 1; i < 5; ++i) {
      float behind = static_cast<float>(i) * 0.6f;
      if (climbed > behind + kEps) {
        EXPECT_NEAR(at(i).y, at(0).y - behind, kEps) << "frame " << frame << " ball " << i;
      } else if (climbed < behind - 0.12f) {
        EXPECT_NEAR(at(i).y, head.y, kEps) << "frame " << frame << " ball " << i << " left too early";
      }
      EXPECT_FLOAT_EQ(at(i).x, head.x);
    }
  }
  EXPECT_NEAR(at(0).y - head.y, 7.0f * 40 / 60, 0.02f);
}

TEST_F(PaddleTest, TheBodyKeepsItsGapsAlongTheHeadsPathNotInAStraightLine) {
  struct Case {
    float mainSpacing, defaultSpacing, spacing, headFactor, bodyFactor;
  };
  const Case cases[] = {
      {0, 0, 0.6f, 1, 1},
      {0.2f, 0.1f, 0.6f, 1.5f, 1},
      {0, 0.05f, 0.4f, 1, 1.25f},
  };
  BallMovement::paused = true;
  Build();
  Vector3 start = at(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "main " << c.mainSpacing << " default " << c.defaultSpacing);
    paddle().MainBallSpacing = c.mainSpacing;
    paddle().DefaultBallSpacing = c.defaultSpacing;
    paddle().spacing = c.spacing;
    ball(0).relativeSizeFactor = c.headFactor;
    for (int i = 1; i < 5; ++i) ball(i).relativeSizeFactor = c.bodyFactor;
    // Two equal points make a trail without length, so nothing of the previous case's path is left
    // in this one.
    paddle().points.assign(2, start);
    // A zigzag: up, right, up, left, in steps longer than the trail resolution, so that every
    // position the head takes becomes a trail point.
    std::vector<Vector3> path{start};
    Vector3 p = start;
    const Vector3 moves[] = {{0, 0.15f, 0}, {0.15f, 0, 0}, {0, 0.15f, 0}, {-0.15f, 0.0f, 0}};
    for (int step = 0; step < 60; ++step) {
      // Five steps in each direction, so the corners lie 0.75 apart and gaps measured straight
      // across a corner would come out wrong.
      p += moves[(step / 5) % 4];
      ball(0).movementController->SetPosition_Physical(p);
      Frame();
      path.insert(path.begin(), p);
    }
    // A gap depends on the size of the ball in front: the head's factor and main spacing set the
    // first, the body's the others. The second case gives 0.2 + 0.9 = 1.1, then 0.7 more each
    // time: 1.1, 1.8, 2.5 and 3.2.
    float behind = c.mainSpacing + c.spacing * c.headFactor;
    for (int i = 1; i < 5; ++i) {
      Vector3 expected = BackAlong(path, behind);
      EXPECT_NEAR(at(i).x, expected.x, kEps) << "ball " << i;
      EXPECT_NEAR(at(i).y, expected.y, kEps) << "ball " << i;
      behind += c.defaultSpacing + c.spacing * c.bodyFactor;
    }
    // The trail ends at the segment that holds the tail.
    EXPECT_LE(paddle().points.size(), 1 + static_cast<size_t>(behind / 0.15f) + 2);
    start = p;
  }
}

TEST_F(PaddleTest, GivenBallsWaitAtTheTrailsEndAndTheLastOneIsTheTail) {
  BallMovement::paused = true;
  Build();
  BallMovement::paused = false;
  Frame(60);
  paddle().Give(3);
  Frame();
  ASSERT_EQ(paddle().BallCount(), 8);
  EXPECT_FALSE(ball(4).isTail);
  EXPECT_TRUE(ball(7).isTail);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(at(i), paddle().points.back()) << "ball " << i;
  // Half a second climbs 3.5 units, more than the 1.8 that three new balls need to unfold.
  Frame(30);
  for (int i = 1; i < 8; ++i) EXPECT_NEAR(at(i - 1).y - at(i).y, 0.6f, kEps) << "ball " << i;
}

TEST_F(PaddleTest, TheHeadAloneIsNotRedressedWhenBallsAreGiven) {
  tuning.Record("Paddle");  // the shipped record, then one ball
  BallMovement::paused = true;
  snake = BuildSnakeObjects(tuning);
  // Must come before the first frame, which launches the snake with this count; that is why Build
  // is not used here. A lone head is also the last ball, so handing the tail on must not turn it
  // into a body ball.
  paddle().startBallCount = 1;
  Frame();
  ASSERT_EQ(paddle().BallCount(), 1);
  Ball& head = ball(0);
  paddle().Give(2);
  EXPECT_EQ(head.type, BallType::MainBall);
  EXPECT_EQ(head.gameObject()->layer(), MainLoop::playerLayer);
  EXPECT_TRUE(ball(2).isTail);
  EXPECT_FALSE(ball(1).isTail);
}

TEST_F(PaddleTest, RolesDressTheHeadAndTheBody) {
  Build();
  Ball& head = ball(0);
  EXPECT_EQ(head.type, BallType::MainBall);
  EXPECT_EQ(head.img->color, Color(1, 152.0f / 255.0f, 0, 1));
  EXPECT_EQ(head.gameObject()->layer(), MainLoop::playerLayer);
  EXPECT_EQ(head.transform().parent(), snake.factory->headRoot.Get());
  EXPECT_TRUE(head.movementController->Active());
  EXPECT_TRUE(head.col->enabled());
  EXPECT_EQ(snake.ballManager->MainBall(), &head);
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(ball(i).type, BallType::Default);
    EXPECT_EQ(ball(i).img->color, Color::White());
    EXPECT_EQ(ball(i).gameObject()->layer(), MainLoop::defaultLayer);
    EXPECT_FALSE(ball(i).movementController->Active());
    EXPECT_FALSE(ball(i).col->enabled()) << "a body ball never touches a block";
    EXPECT_EQ(ball(i).isTail, i == 4);
  }
  EXPECT_EQ(paddle().valueTextComponent->text(), "5");
  EXPECT_TRUE(paddle().valueTextComponent->enabled());
}

TEST_F(PaddleTest, TheHeadsReturnToThePoolMakesTheManagerForgetIt) {
  Build();
  Ball& head = ball(0);
  head.BackToPool(0);
  EXPECT_EQ(snake.ballManager->MainBall(), nullptr);
  EXPECT_TRUE(head.PoolInstanceIsDestroyed());
  // The same ball, once a body ball again, no longer speaks for the new head.
  paddle().balls.erase(paddle().balls.begin());
  // The next ball in the list becomes the head, which gives the manager a new main ball to lose by
  // mistake.
  paddle().SetMainBall();
  Ball& newHead = ball(0);
  Ball* reused = snake.factory->CreateBall();
  EXPECT_EQ(reused, &head);
  reused->setAsDefaultBall();
  // If the ball still carried its handler from its time as head, this second return would clear
  // the manager's new main ball.
  reused->BackToPool(0);
  EXPECT_EQ(snake.ballManager->MainBall(), &newHead);
  EXPECT_LE(head.onDestroyPoolInstance.size(), 1u);
}

}  // namespace
}  // namespace korvane
