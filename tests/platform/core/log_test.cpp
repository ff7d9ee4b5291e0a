/*
 * Drives the static Log through LogCapture, which collects lines while it is in scope. Captures
 * nest, and Log's on/off switch is shared by all callers.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Log, CaptureKeepsLinesByLevelAndTheSwitchSilencesAllButErrors) {
  LogCapture capture;
  Log::Info("hello");
  Log::Warning("careful");
  Log::SetEnabled(false);
  Log::Info("hidden");
  Log::Warning("hidden too");
  Log::Error("still shown");
  // Left off, the static switch would swallow the Info lines of the next test.
  Log::SetEnabled(true);
  EXPECT_EQ(capture.Count(LogLevel::Info, "hello"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "careful"), 1);
  EXPECT_FALSE(capture.Contains("hidden"));
  EXPECT_EQ(capture.Count(LogLevel::Error, "still shown"), 1);
}

TEST(Log, NestedCapturesRestoreTheOuterOne) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("inner line");
    EXPECT_TRUE(inner.Contains("inner line"));
  }
  // inner's destructor has run by now, so this line must reach outer again.
  Log::Info("outer line");
  EXPECT_FALSE(outer.Contains("inner line"));
  EXPECT_TRUE(outer.Contains("outer line"));
}

}  // namespace
}  // namespace korvane
