#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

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

TEST_F(InputTest, ATapShorterThanAFrameShowsAsAPressThenARelease) {
  Input::SetPointer(true, 10, 10);
  Input::SetPointer(true, 20, 10);
  Input::SetPointer(false, 30, 10);
  Input::SetPointer(true, 40, 10);
  Input::SetPointer(false, 50, 10);
  const Frame want[] = {{true, false, true}, {false, true, false}, {true, false, true}, {false, true, false},
                        {false, false, false}};
  const float x[] = {20, 30, 40, 50, 50};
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
  Step();
  EXPECT_FALSE(Input::PointerHeld());
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(log.Count(LogLevel::Error, "must be finite"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "GetTouch"), 1);
}

}  // namespace
}  // namespace korvane
