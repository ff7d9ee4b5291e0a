/*
 * Checks the record that haptic playback keeps: which pulses enter it, how many it holds and what
 * is refused with a logged error. The record and the on/off switch are static state shared by all
 * tests, so the fixture resets them after each one.
 */
#include "platform/services/haptics.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace korvane {
namespace {

class HapticsTest : public ::testing::Test {
 protected:
  ~HapticsTest() override { Haptics::Reset(); }
};

TEST_F(HapticsTest, PulsesAreRecordedWhileSwitchedOnAndNoneIsNoPulse) {
  Haptics::Play(HapticKind::Selection);
  Haptics::Play(HapticKind::None);
  Haptics::SetEnabled(false);
  Haptics::Play(HapticKind::Failure);
  EXPECT_FALSE(Haptics::Enabled());
  Haptics::SetEnabled(true);
  Haptics::Play(HapticKind::HeavyImpact);
  EXPECT_EQ(Haptics::Played(), (std::vector<HapticKind>{HapticKind::Selection, HapticKind::HeavyImpact}));
  Haptics::ClearPlayed();
  EXPECT_TRUE(Haptics::Played().empty());
}

TEST_F(HapticsTest, OnlyTheLatestPulsesAreKeptAndUnknownKindsAreRefused) {
  // Kinds cycle through 0 to 6. Three pulses over the limit push out those of i = 0, 1 and 2,
  // leaving i = 3 at the front.
  for (size_t i = 0; i < Haptics::kMaxRecorded + 3; ++i) Haptics::Play(static_cast<HapticKind>(i % 7));
  ASSERT_EQ(Haptics::Played().size(), Haptics::kMaxRecorded);
  EXPECT_EQ(Haptics::Played().front(), static_cast<HapticKind>(3));
  EXPECT_EQ(Haptics::Played().back(), static_cast<HapticKind>((Haptics::kMaxRecorded + 2) % 7));

  LogCapture log;
  // One value above the range and one below it: each logs its own error.
  Haptics::Play(static_cast<HapticKind>(8));
  Haptics::Play(static_cast<HapticKind>(-1));
  EXPECT_EQ(log.Count(LogLevel::Error, "not a haptic kind"), 2);
  EXPECT_EQ(Haptics::Played().size(), Haptics::kMaxRecorded);
}

}  // namespace
}  // namespace korvane
