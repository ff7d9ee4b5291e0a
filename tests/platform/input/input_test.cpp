#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace korvane {
namespace {

struct Frame {
  bool pressed, released, held;
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() { Input::Attach(engine); }
  ~InputTest() override { Input::Reset(); }
  Frame Step() {
    engine.Frame(1.0f / 60);
    return {Input::PointerPressed(), Input::PointerReleased(), Input::PointerHeld()};
  }
  Engine engine;
};

void ExpectFrame(Frame got, Frame want, int index) {
  EXPECT_EQ(got.pressed, want.pressed) << "frame " << index;
  EXPECT_EQ(got.released, want.released) << "frame " << index;
  EXPECT_EQ(got.held, want.held) << "frame " << index;
}

TEST_F(InputTest, PressedAndReleasedLastOneSnapshotAndFeedsWaitForTheNextOne) {
  Input::SetPointer(true, 100, 200);
  EXPECT_FALSE(Input::PointerHeld());  // not before the next snapshot
  ExpectFrame(Step(), {true, false, true}, 0);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{100, 200}));
  ExpectFrame(Step(), {false, false, true}, 1);
  Input::SetPointer(true, 150, 210);
  ExpectFrame(Step(), {false, false, true}, 2);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{150, 210}));
  Input::SetPointer(false, 150, 210);
  ExpectFrame(Step(), {false, true, false}, 3);
  ExpectFrame(Step(), {false, false, false}, 4);
}

// A press shows where the finger came down; the travel after it waits for the next frame, and the
// travel before a release comes with the release.
TEST_F(InputTest, ATapShorterThanAFrameShowsAsAPressThenARelease) {
  Input::SetPointer(true, 10, 10);
  Input::SetPointer(true, 15, 10);
  Input::SetPointer(true, 20, 10);
  Input::SetPointer(false, 30, 10);
  Input::SetPointer(true, 40, 10);
  Input::SetPointer(true, 45, 10);
  Input::SetPointer(false, 50, 10);
  const Frame want[] = {{true, false, true}, {false, true, false}, {true, false, true}, {false, true, false},
                        {false, false, false}};
  const float x[] = {10, 30, 40, 50, 50};
  for (int i = 0; i < 5; ++i) {
    ExpectFrame(Step(), want[i], i);
    EXPECT_EQ(Input::PointerPosition().x, x[i]) << "frame " << i;
  }
}

TEST_F(InputTest, TheFirstFingerIsThePointerAndWithoutMultiTouchTheOnlyTouch) {
  Input::SetMultiTouchEnabled(false);
  Input::SetTouch(3, true, 10, 20);
  Input::SetTouch(4, true, 500, 600);  // ignored: a second finger
  ExpectFrame(Step(), {true, false, true}, 0);
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{10, 20}));

  Input::SetTouch(4, true, 510, 600);
  Input::SetTouch(3, true, 12, 25);
  ExpectFrame(Step(), {false, false, true}, 1);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{12, 25}));
  Input::SetTouch(3, false, 12, 25);
  ExpectFrame(Step(), {false, true, false}, 2);
  EXPECT_EQ(Input::TouchCount(), 0);

  // With multi-touch on every finger is a touch; the pointer stays with the first one.
  Input::SetMultiTouchEnabled(true);
  Input::SetTouch(7, true, 1, 1);
  Input::SetTouch(8, true, 2, 2);
  ExpectFrame(Step(), {true, false, true}, 3);
  EXPECT_EQ(Input::TouchCount(), 2);
  Input::SetTouch(8, true, 9, 9);
  Step();
  EXPECT_EQ(Input::PointerPosition(), (Vector2{1, 1}));
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{9, 9}));
}

TEST_F(InputTest, AScriptFeedsThePointerAtTheFramesItNames) {
  const ScriptedPointer script[] = {{4, false, {30, 40}}, {2, true, {10, 20}}, {3, true, {15, 20}}};
  Input::Script(script);
  std::vector<Frame> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(Step());
  ExpectFrame(frames[0], {false, false, false}, 1);
  ExpectFrame(frames[1], {true, false, true}, 2);
  ExpectFrame(frames[2], {false, false, true}, 3);
  ExpectFrame(frames[3], {false, true, false}, 4);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{30, 40}));
}

TEST_F(InputTest, BadFeedsAreRefused) {
  LogCapture log;
  Input::SetPointer(true, NAN, 0);
  Input::SetTouch(1, true, 0, INFINITY);
  Input::SetPointerOn(true, {1, 1}, 0, 960);
  Step();
  EXPECT_FALSE(Input::PointerHeld());
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(log.Count(LogLevel::Error, "must be finite"), 3);
  EXPECT_EQ(log.Count(LogLevel::Error, "GetTouch"), 1);
}

// A sample keeps the screen it was fed on: the window's, or one the feeder names. Positions read
// on the current screen are put at the same place of it; the sample itself stays as it was fed.
TEST_F(InputTest, ASampleKeepsItsScreenAndReadsAtTheSamePlaceOfTheCurrentOne) {
  AppInfo::SetScreenSize(1080, 1920);
  Input::SetPointer(true, 300, 400);
  Step();
  EXPECT_EQ(Input::Pointer().screenWidth, 1080);
  EXPECT_EQ(Input::Pointer().screenHeight, 1920);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{300, 400}));
  Input::SetPointerOn(true, {135, 720}, 540, 960);
  Step();
  EXPECT_EQ(Input::Pointer().position, (Vector2{135, 720}));
  EXPECT_EQ(Input::Pointer().screenWidth, 540);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{270, 1440}));
  AppInfo::SetScreenSize(540, 960);
  EXPECT_EQ(Input::PointerPosition(), (Vector2{135, 720}));
}


// What each fixed step saw of the pointer.
struct StepView {
  bool pressed, released, held;
  float x;
};

class StepInputTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 120;
  StepInputTest() {
    Input::Attach(engine);
    Time::SetFixedDeltaTime(kStep);
    engine.AddPhaseHandler(FramePhase::FixedStep, [this] {
      steps.push_back({Input::StepPointerPressed(), Input::StepPointerReleased(), Input::StepPointerHeld(),
                       Input::StepPointerPosition().x});
    });
  }
  ~StepInputTest() override { Input::Reset(); }
  void Frames(int n, float seconds) {
    for (int i = 0; i < n; ++i) engine.Frame(seconds);
  }
  // Frames of a quarter step, the first of them right after a step.
  static constexpr float kQuarterStep = kStep / 4;
  void StartRightAfterAStep() {
    Frames(4, kQuarterStep);
    steps.clear();
  }
  int Count(bool StepView::*flag) const {
    int n = 0;
    for (const StepView& v : steps) n += v.*flag ? 1 : 0;
    return n;
  }
  Engine engine;
  std::vector<StepView> steps;
};

// A press, a drag and a release, each fed before a frame, at 0 or 1 (frames of half a step), 1,
// 2 and 5 steps a frame: the press and the release each reach one step, the first one after them,
// and the held steps see the finger where the frames put it.
TEST_F(StepInputTest, EachPressAndReleaseReachesExactlyOneStepAtAnyFrameLength) {
  struct Case {
    const char* name;
    float stepsPerFrame;
  };
  for (Case c : {Case{"half a step a frame", 0.5f}, Case{"one", 1}, Case{"two", 2}, Case{"five", 5}}) {
    SCOPED_TRACE(c.name);
    steps.clear();
    const float frame = kStep * c.stepsPerFrame;
    const int framesPerPhase = c.stepsPerFrame < 1 ? 4 : 2;
    // A frame of half a step may run the step or not; start where the next frame runs none.
    Frames(1, frame);
    if (c.stepsPerFrame < 1 && !steps.empty()) Frames(1, frame);
    steps.clear();

    Input::SetPointer(true, 100, 0);
    Frames(1, frame);
    const size_t pressStep = 0;
    Frames(framesPerPhase - 1, frame);
    Input::SetPointer(true, 300, 0);
    const size_t dragStep = steps.size();
    Frames(framesPerPhase, frame);
    Input::SetPointer(false, 300, 0);
    const size_t releaseStep = steps.size();
    Frames(framesPerPhase, frame);

    ASSERT_GT(steps.size(), releaseStep);
    EXPECT_EQ(Count(&StepView::pressed), 1);
    EXPECT_EQ(Count(&StepView::released), 1);
    EXPECT_TRUE(steps[pressStep].pressed);
    EXPECT_EQ(steps[pressStep].x, 100);
    EXPECT_TRUE(steps[releaseStep].released);
    for (size_t i = 0; i < releaseStep; ++i) {
      EXPECT_TRUE(steps[i].held) << "step " << i;
      EXPECT_EQ(steps[i].x, i < dragStep ? 100 : 300) << "step " << i;
    }
    for (size_t i = releaseStep; i < steps.size(); ++i) EXPECT_FALSE(steps[i].held) << "step " << i;
  }
}

// Frames shorter than the step: a press and a release that both come before one step show as a
// press in that step and a release in the next, so that what starts at the press also stops.
TEST_F(StepInputTest, ATapBetweenTwoStepsShowsAsAPressInOneStepAndAReleaseInTheNext) {
  const float frame = kQuarterStep;
  StartRightAfterAStep();
  Input::SetPointer(true, 10, 0);
  Frames(1, frame);
  Input::SetPointer(false, 20, 0);
  Frames(1, frame);
  Input::SetPointer(true, 30, 0);
  Frames(1, frame);
  Input::SetPointer(false, 40, 0);
  Frames(1 + 12, frame);
  const StepView want[] = {{true, false, true, 10}, {false, true, false, 20}, {true, false, true, 30},
                           {false, true, false, 40}};
  ASSERT_GE(steps.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].pressed, want[i].pressed) << "step " << i;
    EXPECT_EQ(steps[i].released, want[i].released) << "step " << i;
    EXPECT_EQ(steps[i].held, want[i].held) << "step " << i;
    EXPECT_EQ(steps[i].x, want[i].x) << "step " << i;
  }
  for (size_t i = 4; i < steps.size(); ++i) EXPECT_FALSE(steps[i].held || steps[i].released) << "step " << i;
}

// A drag that starts before the first step after the press is not lost: the press step sees where
// the finger came down, the next step where it has gone.
TEST_F(StepInputTest, TheTravelBetweenAPressAndItsStepReachesTheNextStep) {
  const float frame = kQuarterStep;
  StartRightAfterAStep();
  Input::SetPointer(true, 100, 0);
  Frames(1, frame);
  Input::SetPointer(true, 200, 0);
  Frames(1, frame);
  Input::SetPointer(true, 300, 0);
  Frames(8, frame);
  ASSERT_GE(steps.size(), 2u);
  EXPECT_TRUE(steps[0].pressed);
  EXPECT_EQ(steps[0].x, 100);
  EXPECT_TRUE(steps[1].held && !steps[1].pressed);
  EXPECT_EQ(steps[1].x, 300);
}

// The frame's own flags stay those of the frame, for readers outside the steps (the UI).
TEST_F(StepInputTest, TheFrameFlagsStayThoseOfTheFrame) {
  Input::SetPointer(true, 10, 0);
  Frames(1, 5 * kStep);
  EXPECT_TRUE(Input::PointerPressed());
  EXPECT_FALSE(Input::StepPointerPressed()) << "the last of the frame's five steps";
  EXPECT_TRUE(Input::StepPointerHeld());
  Input::SetPointer(false, 10, 0);
  Frames(1, kStep / 2);
  EXPECT_TRUE(Input::PointerReleased());
  Frames(1, kStep / 2);
  EXPECT_FALSE(Input::PointerReleased());
  EXPECT_EQ(Count(&StepView::released), 1);
}

// The hook sees each snapshot as the game will read it, and what it writes is what the game reads:
// the frame's flags for the UI, the step's view for the physics step.
TEST_F(StepInputTest, TheSnapshotHookSeesAndReplacesEachFramesAndEachStepsPointer) {
  std::vector<std::pair<SnapshotKind, PointerSample>> seen;
  Input::SetSnapshotHook([&](SnapshotKind kind, PointerSample& sample) {
    seen.push_back({kind, sample});
    if (kind == SnapshotKind::Step) sample = {true, {sample.position.x + 1000, 0}};
  });
  Input::SetPointer(true, 10, 20);
  Frames(1, 2 * kStep);  // two steps
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, SnapshotKind::Frame);
  EXPECT_TRUE(seen[0].second.down);
  EXPECT_EQ(seen[0].second.position, (Vector2{10, 20}));
  EXPECT_EQ(seen[1].first, SnapshotKind::Step);
  EXPECT_EQ(seen[2].first, SnapshotKind::Step);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FLOAT_EQ(steps[0].x, 1010);
  EXPECT_TRUE(steps[0].pressed);
  EXPECT_TRUE(Input::PointerPressed());  // the frame's own snapshot, untouched
  Input::SetSnapshotHook({});
  Frames(1, 2 * kStep);
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace korvane
