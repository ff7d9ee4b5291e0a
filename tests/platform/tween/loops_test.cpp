// Loops of each kind, finite and endless.
#include "platform/tween/tween_fixture.h"

namespace korvane {
namespace {

using LoopsTest = TweenTest;

TEST_F(LoopsTest, EachKindPassesThroughAndEndsOnTheRightValue) {
  struct Case {
    int loops;
    LoopType type;
    float atOneAndAQuarter;  // seconds into a 0 → 1 linear tween of 1 s per loop
    float end;
  } cases[] = {
      {1, LoopType::Restart, 1, 1},      {3, LoopType::Restart, 0.25f, 1}, {2, LoopType::Yoyo, 0.75f, 0},
      {3, LoopType::Yoyo, 0.75f, 1},     {3, LoopType::Incremental, 1.25f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << " loops of kind " << static_cast<int>(c.type));
    // The tween starts from whatever the field holds, so the end value left by the previous case
    // has to be cleared.
    holder->value = 0;
    int steps = 0, completes = 0;
    FloatTween(1, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
      ++completes;
    });
    // 75 frames are 1.25 s, a quarter into the second loop: Restart is at 0.25 again, Yoyo has
    // come back to 1 − 0.25 = 0.75, and Incremental stands at 1 + 0.25. The single loop has
    // already stopped at 1.
    Frames(75);
    EXPECT_NEAR(holder->value, c.atOneAndAQuarter, 1e-4f);
    // Runs 1.25 s beyond the last loop, so an extra step or a second completion would be counted.
    Frames(60 * c.loops);
    EXPECT_EQ(holder->value, c.end);
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(LoopsTest, EndlessLoopsNeverComplete) {
  int steps = 0;
  bool completed = false;
  Tween t = FloatTween(1, 0.5f).SetEase(Ease::Linear).SetLoops(kInfiniteLoops).OnStepComplete([&] { ++steps; });
  t.OnComplete([&] { completed = true; });
  // 10.25 s hold 20 loops of 0.5 s and half of the next, hence 20 steps and a value of 0.5.
  Frames(60 * 10 + 15);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_EQ(steps, 20);
  EXPECT_NEAR(holder->value, 0.5f, 1e-3f);
}

TEST_F(LoopsTest, IncrementalLoopsOfARelativeTweenAddUpWithoutEnd) {
  Tweens::Field(*holder, holder->value, 2.0f, 1).SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  // Set before the first frame, so this 1 is the start value. Each second then adds the relative
  // 2: 1 + 2 × 5.5 = 12.
  holder->value = 1;
  Frames(60 * 5 + 30);
  EXPECT_NEAR(holder->value, 1 + 2 * 5.5f, 1e-3f);
}

TEST_F(LoopsTest, YoyoPlaysTheEaseBackwards) {
  FloatTween(1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
  Frames(60 + 15);  // a quarter into the way back: the value the forward loop had at 0.75
  // InQuad gives 0.75² = 0.5625 here; easing the way back afresh would give 1 − 0.25² = 0.9375.
  EXPECT_NEAR(holder->value, EaseValue(Ease::InQuad, 0.75f), 1e-4f);
}

TEST_F(LoopsTest, ZeroOrNegativeLoopCountsAreReportedAndPlayOnce) {
  LogCapture log;
  int steps = 0;
  FloatTween(1, 0.5f).SetLoops(0).OnStepComplete([&] { ++steps; });
  FloatTween(1, 0.5f).SetLoops(-7).OnStepComplete([&] { ++steps; });
  EXPECT_EQ(log.Count(LogLevel::Error, "loops must be"), 2);
  // Long enough for four loops of 0.5 s, so a tween that played more than once would raise the
  // step count.
  Frames(120);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace korvane
