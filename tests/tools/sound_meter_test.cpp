#include "sound_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace korvane::SoundMeter {
namespace {

// Stereo, both channels alike: a tone of `hz` at `peak`, sounding where `on` says, 10 ms a step.
std::vector<float> Tone(double hz, double peak, double seconds, const std::vector<bool>& on = {}) {
  std::vector<float> s(2 * static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size() / 2; ++i) {
    const size_t step = i / kWindowFrames;
    const bool sounding = on.empty() || on[step % on.size()];
    s[2 * i] = s[2 * i + 1] = sounding ? static_cast<float>(peak * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate)) : 0;
  }
  return s;
}

struct LoudnessCase {
  double hz, peakDb, lufs;
};

class LoudnessTest : public ::testing::TestWithParam<LoudnessCase> {};

// BS.1770's reference: a 997 Hz sine of 0 dBFS peak in one channel reads -3.01 LUFS, so in
// both channels 0 LUFS. At 100 Hz the weighting's high pass (38 Hz, Q 0.5) takes 1.17 dB off,
// and the shelf's 0.69 dB that the constant makes up at 997 Hz is not there.
TEST_P(LoudnessTest, ASteadySineReadsAsTheStandardSays) {
  const std::vector<float> tone = Tone(GetParam().hz, std::pow(10.0, GetParam().peakDb / 20), 5);
  EXPECT_NEAR(IntegratedLoudness(tone), GetParam().lufs, 0.15);
  EXPECT_NEAR(SamplePeakDb(tone), GetParam().peakDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sines, LoudnessTest,
                         ::testing::Values(LoudnessCase{997, 0, 0.0}, LoudnessCase{997, -20, -20.0},
                                           LoudnessCase{100, -20, -21.86}));

TEST(LoudnessGateTest, SilenceIsGatedOutAndQuietPassagesDoNotPullTheLoudnessDown) {
  EXPECT_TRUE(std::isinf(IntegratedLoudness(std::vector<float>(2 * kRate * 2, 0.0f))));
  std::vector<float> mix = Tone(997, 0.1, 4);
  const std::vector<float> hush = Tone(997, 0.0001, 4);  // 60 dB under: under the relative gate
  mix.insert(mix.end(), hush.begin(), hush.end());
  EXPECT_NEAR(IntegratedLoudness(mix), -20.0, 0.3);
}

TEST(OnsetTest, EachBurstAfterSilenceIsOneOnsetAndItsRiseIsMeasuredWhereItStarts) {
  // 100 ms on, 200 ms off: ten bursts in 3 s.
  std::vector<bool> pattern(30, false);
  for (int i = 0; i < 10; ++i) pattern[static_cast<size_t>(i)] = true;
  const std::vector<float> bursts = Tone(440, 0.3, 3, pattern);
  const std::vector<double> power = WindowPower(bursts);
  EXPECT_EQ(Onsets(power), 9);  // the first has no 50 ms before it
  EXPECT_GT(RiseAt(power, 3 * kRate / 10), 20);  // a burst out of silence
  EXPECT_EQ(Onsets(WindowPower(Tone(440, 0.3, 3))), 0);  // a steady tone has none
}

TEST(SamplesOverTest, CountsEverySampleOfEitherChannelAboveTheLevel) {
  const std::vector<float> mix = {0.5f, -0.95f, 0.89f, 0.2f, -0.9f, 1.0f};
  EXPECT_EQ(SamplesOver(mix, -1), 3);  // -1 dBFS is 0.891
  EXPECT_EQ(SamplesOver(mix, 0), 0);
  EXPECT_NEAR(SamplePeakDb(mix), 0, 1e-9);
}

}  // namespace
}  // namespace korvane::SoundMeter
