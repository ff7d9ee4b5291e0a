// The head's mover with the whole scene: the finger steers only while playing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "scene/scene_fixture.h"
#include "snake/ball_movement.h"

namespace korvane {
namespace {

// Without the level, so that no block takes the head under the test.
class SteeringTest : public SceneFixture {
 protected:
  SteeringTest() { parts.level = false; }
  // A finger at this many pixels across the 1080-pixel screen, half-way up.
  void Finger(bool down, float x) { Input::SetPointer(down, x, 960); }
  // World units per screen pixel: the corridor is 10.8 units across 1080 pixels.
  static constexpr float kUnitsPerPixel = 10.8f / 1080.0f;
};

TEST_F(SteeringTest, AFingerHeldStillClimbsStraightAtTheVerticalSpeed) {
  Build();
  loop().StartGame();
  Finger(true, 540);
  Frame(5);
  Vector3 from = head().transform().position();
  Frame(60);
  Vector3 to = head().transform().position();
  EXPECT_FLOAT_EQ(to.x, from.x);
  EXPECT_NEAR(to.y - from.y, 7.0f, 1e-3f);
  EXPECT_EQ(head().rb->velocity(), Vector3(0, 7, 0));
}

TEST_F(SteeringTest, ADragMovesTheHeadByTheSpeedFactorTimesTheStepTimesTheFingersTravel) {
  Build();
  loop().StartGame();
  Finger(true, 540);
  Frame(2);
  ASSERT_TRUE(paddle().autoFire) << "touching down in a run starts the volleys";
  float x0 = head().transform().position().x;
  const float pixelsPerFrame = 3;
  for (int i = 1; i <= 20; ++i) {
    Finger(true, 540 + pixelsPerFrame * static_cast<float>(i));
    Frame();
  }
  Frame();  // the last step's speed is applied in the next step
  float travel = 20 * pixelsPerFrame * kUnitsPerPixel;
  float factor = head().movementController->PaddleMoveSpeed * Physics::kStepSeconds;
  EXPECT_NEAR(head().transform().position().x - x0, factor * travel, 1e-3f);
  Finger(false, 600);
  Frame();
  EXPECT_FALSE(paddle().autoFire) << "lifting the finger in a run stops the volleys";
}

// At 0 or 1 steps a frame (frames of half a step), 1, 2 and 5: the press starts the volleys, the
// drag moves the head by the speed factor × step × the finger's travel, the release stops them.
TEST_F(SteeringTest, PressDragAndReleaseActOnceAtAnyNumberOfStepsAFrame) {
  struct Case {
    const char* name;
    float stepsPerFrame;
  };
  for (Case c : {Case{"half a step a frame", 0.5f}, Case{"one", 1}, Case{"two", 2}, Case{"five", 5}}) {
    SCOPED_TRACE(c.name);
    Build();
    loop().StartGame();
    const float frame = Physics::kStepSeconds * c.stepsPerFrame;
    // Up to a frame that ran a step: at half a step a frame, the press's frame then runs none.
    for (double before = Time::fixedTimeAsDouble(); Frame(1, frame), Time::fixedTimeAsDouble() == before;) {
    }
    ASSERT_FALSE(paddle().autoFire);
    const float x0 = head().transform().position().x;
    Finger(true, 400);
    Frame(2, frame);
    EXPECT_TRUE(paddle().autoFire) << "the press started the volleys";
    EXPECT_FLOAT_EQ(head().transform().position().x, x0) << "a press does not move the head";
    Finger(true, 600);
    Frame(4, frame);
    const float factor = head().movementController->PaddleMoveSpeed * Physics::kStepSeconds;
    EXPECT_NEAR(head().transform().position().x - x0, factor * 200 * kUnitsPerPixel, 1e-3f);
    Finger(false, 600);
    Frame(2, frame);
    EXPECT_FALSE(paddle().autoFire) << "the release stopped the volleys";
    EXPECT_EQ(head().rb->velocity(), Vector3(0, 7, 0));
  }
}

// The same drag on phones of three scales and two shapes, and on a tablet, whose corridor fills
// two thirds of its width: each step's finger is the same place of the field, and the head
// follows it bit for bit, as a replay played on another screen needs. The travel is a number of
// pixels that every one of these screens writes exactly.
TEST_F(SteeringTest, TheSameDragOnEveryScreenSteersTheHeadBitForBit) {
  struct Screen {
    int w, h;
    int num, den;  // pixels of this screen per pixel of the corridor across a 1080-pixel phone
  };
  const Screen screens[] = {{1080, 1920, 1, 1}, {540, 960, 1, 2}, {720, 1280, 2, 3}, {1440, 3200, 4, 3},
                            {1536, 2048, 128, 135}};
  std::vector<uint32_t> first;
  for (const Screen& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.w << " x " << screen.h);
    AppInfo::SetScreenSize(screen.w, screen.h);
    Build();
    loop().StartGame();
    // `steps` of 135/32 pixels of the 1080-pixel phone from the centre: exact on every screen.
    auto finger = [&](bool down, int steps) {
      const double fromCentre = steps * 135.0 / 32 * screen.num / screen.den;
      Input::SetPointer(down, static_cast<float>(screen.w / 2.0 + fromCentre), static_cast<float>(screen.h) / 2);
    };
    finger(true, 0);
    Frame(2);
    std::vector<uint32_t> xs;
    for (int i = 1; i <= 40; ++i) {
      finger(true, (i < 20 ? i : 40 - i) - (i % 3 == 0 ? 8 : 0));  // there and back, with jerks
      Frame();
      xs.push_back(std::bit_cast<uint32_t>(head().transform().position().x));
    }
    finger(false, 0);
    Frame();
    ASSERT_NE(xs.front(), xs.back()) << "the drag moved the head";
    if (first.empty()) first = xs;
    else EXPECT_EQ(xs, first);
  }
}

// A flick of half the screen in one frame: the head covers the whole of it at once, far above
// the 2 units a solver step Box2D allows by itself.
TEST_F(SteeringTest, AFlickOfHalfTheScreenInOneFrameMovesTheHeadByTheWholeFactor) {
  Build();
  loop().StartGame();
  Finger(true, 270);
  Frame(2);
  BallMovement& mover = *head().movementController;
  mover.SetPosition_Physical({-2.6f, mover.Position_Physical().y, 0});
  Frame();
  const float x0 = head().transform().position().x;
  Finger(true, 810);
  Frame();
  const float factor = mover.PaddleMoveSpeed * Physics::kStepSeconds;
  EXPECT_NEAR(head().transform().position().x - x0, factor * 540 * kUnitsPerPixel, 1e-3f);
  Frame(3);
  EXPECT_NEAR(head().transform().position().x - x0, factor * 540 * kUnitsPerPixel, 1e-3f) << "and stops there";
}

// The finger moves on before the press reaches a step (in the press's own frame, or before the
// next step at 144 frames a second): the first drag still moves the head by all of its travel.
TEST_F(SteeringTest, TheFirstDragAfterAPressMovesTheHeadFully) {
  for (float fps : {60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    Build();
    loop().StartGame();
    Frame(3, 1 / fps);
    const float x0 = head().transform().position().x;
    for (int i = 0; i <= 10; ++i) Finger(true, 540 + 10.0f * static_cast<float>(i));  // 100 pixels at once
    Frame(6, 1 / fps);
    const float factor = head().movementController->PaddleMoveSpeed * Physics::kStepSeconds;
    EXPECT_NEAR(head().transform().position().x - x0, factor * 100 * kUnitsPerPixel, 1e-3f);
    EXPECT_TRUE(paddle().autoFire);
    Finger(false, 640);
    Frame(2, 1 / fps);
  }
}

TEST_F(SteeringTest, NoSteeringInTheMenuOrOnTheGameOverScreen) {
  for (bool gameOver : {false, true}) {
    SCOPED_TRACE(gameOver ? "game over" : "menu");
    Build();
    Frame(30);  // past the intro, which starts the menu's volleys
    if (gameOver) {
      loop().StartGame();
      loop().StartGameOverScreen();
    }
    // The finger lands on no control: the start screen's would start a run, the game-over
    // screen's would end the session.
    for (GameObject* control : {loop().StartGameUI.Get(), loop().ContinueGameUI.Get()})
      if (control) control->SetActive(false);
    bool firing = paddle().autoFire;
    float x0 = head().transform().position().x;
    Finger(true, 540);
    Frame();
    for (int i = 1; i <= 10; ++i) {
      Finger(true, 540 + 20.0f * static_cast<float>(i));
      Frame();
    }
    Finger(false, 800);
    Frame(2);
    EXPECT_FLOAT_EQ(head().transform().position().x, x0);
    EXPECT_EQ(head().rb->velocity(), Vector3(0, 7, 0));
    EXPECT_EQ(paddle().autoFire, firing) << "no volleys started or stopped";
  }
}

TEST_F(SteeringTest, PausedMoversKeepTheirVelocityAndDoNotCountDown) {
  Build();
  loop().StartGame();
  Finger(true, 540);
  Frame();
  const Vector3 velocity{3, 7, 0};
  head().rb->SetVelocity(velocity);
  BallMovement::paused = true;
  Paddle::pauseAutoFire = 15;
  Finger(true, 300);
  Frame(10);
  EXPECT_EQ(head().rb->velocity(), velocity);
  EXPECT_EQ(Paddle::pauseAutoFire, 15);
  BallMovement::paused = false;
  Frame();
  EXPECT_EQ(Paddle::pauseAutoFire, 13) << "two steps a frame";
}

TEST_F(SteeringTest, TheSpeedBoostIsOneAndAHalfTimesAndReturnsWithinTwoSeconds) {
  Build();
  BallMovement& mover = *head().movementController;
  mover.fastestSpeed(true);
  mover.fastestSpeed(true);
  EXPECT_EQ(mover.VerticalSpeed, 10);
  mover.fastestSpeed(false);
  Frame(61);
  EXPECT_GT(mover.VerticalSpeed, 7);
  Frame(61);
  EXPECT_EQ(mover.VerticalSpeed, 7);
}

}  // namespace
}  // namespace korvane
