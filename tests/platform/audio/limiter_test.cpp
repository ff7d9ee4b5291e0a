/*
 * Checks the limiter on its own and the amount of audio one engine frame may mix. The limiter
 * tests feed it a synthetic stereo signal and compare each output frame with the input frame
 * kLookAhead earlier, since the limiter delays what passes through it. The frame tests give the
 * engine extreme frame times and count the frames rendered, then check that ordinary frames follow
 * normally.
 */
#include "platform/audio/limiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"

namespace korvane::test {
namespace {

// Stereo: a 220 Hz tone at `level`, with a burst at `burst` from 0.1 s to 0.2 s, then the tone again.
std::vector<float> Signal(float level, float burst) {
  std::vector<float> s(2 * 24000);
  for (size_t i = 0; i < s.size() / 2; ++i) {
    const float a = (i >= 4800 && i < 9600) ? burst : level;
    const auto v = static_cast<float>(a * std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 48000));
    s[2 * i] = v;
    // The right channel mirrors the left, which lets the test see that both get the same gain: the
    // output must stay mirrored too.
    s[2 * i + 1] = -v;
  }
  return s;
}

struct LimitCase {
  const char* name;
  float level, burst;
};

class LimiterTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimiterTest, NoSampleLeavesAboveTheCeilingAndTheGainMovesSmoothly) {
  const std::vector<float> in = Signal(GetParam().level, GetParam().burst);
  std::vector<float> out = in;
  Limiter limiter(-1.0f);
  // 512 samples are 256 stereo frames. The 48000 samples do not divide evenly, so the last block
  // is shorter, 384 samples. The limiter has to carry its delay and gain across these calls.
  for (size_t at = 0; at < out.size(); at += 512)  // block by block, as the mix comes
    limiter.Process(std::span<float>(out).subspan(at, std::min<size_t>(512, out.size() - at)));
  // -1 dB as an amplitude, about 0.891.
  const float ceiling = std::pow(10.0f, -1.0f / 20);
  float previousGain = -1;
  size_t previousAt = 0;
  // Starts where the delayed input first appears; index i counts interleaved samples, hence the
  // factor 2.
  for (size_t i = 2 * Limiter::kLookAhead; i < out.size(); i += 2) {
    ASSERT_LE(std::fabs(out[i]), ceiling) << i / 2;
    ASSERT_LE(std::fabs(out[i + 1]), ceiling) << i / 2;
    const float original = in[i - 2 * Limiter::kLookAhead];
    // Near a zero crossing the division would magnify rounding errors, so the gain is not measured
    // there.
    if (std::fabs(original) < 0.05f) continue;
    // No clipping: each output sample is its input scaled, and the scale moves by at most
    // 1/kLookAhead a frame (a ramp, not a step).
    const float gain = out[i] / original;
    ASSERT_NEAR(out[i + 1], -original * gain, 1e-6f);
    if (previousGain >= 0) {
      // Skipped samples leave gaps between measurements, so the allowed change grows with the
      // number of frames since the last one.
      const auto frames = static_cast<float>((i - previousAt) / 2);
      EXPECT_LE(std::fabs(gain - previousGain), frames * (1.0f / Limiter::kLookAhead + 1e-4f)) << i / 2;
    }
    previousGain = gain;
    previousAt = i;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, LimiterTest,
                         ::testing::Values(LimitCase{"burst6dBOver", 0.3f, 2.0f}, LimitCase{"burst20dBOver", 0.3f, 10.0f},
                                           LimitCase{"loudThroughout", 1.5f, 1.5f}),
                         [](const auto& c) { return std::string(c.param.name); });

// The loudest part peaks at 0.85, under the ceiling of about 0.891, so the samples must be exactly
// equal and the deepest gain stays 1.
TEST(LimiterQuietTest, AMixUnderTheCeilingPassesUntouchedOnlyDelayed) {
  const std::vector<float> in = Signal(0.5f, 0.85f);
  std::vector<float> out = in;
  Limiter limiter(-1.0f);
  limiter.Process(out);
  for (size_t i = 2 * Limiter::kLookAhead; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * Limiter::kLookAhead]) << i;
  EXPECT_EQ(limiter.TakeDeepestGain(), 1.0f);
}

// The most frames that one engine frame of the given length may render; a NaN length must render
// none.
struct FrameCase {
  const char* name;
  float seconds;
  int64_t mostFrames;
};

class FrameMixTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameMixTest, OneFrameMixesABoundedSliceAndTheNextFramesMixAsUsual) {
  Engine engine;
  ASSERT_TRUE(Audio::Open(AudioOutput::Loopback));
  Audio::Attach(engine);
  const auto start = std::chrono::steady_clock::now();
  engine.Frame(GetParam().seconds);
  EXPECT_LE(Audio::RenderedFrames(), GetParam().mostFrames);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  const int64_t before = Audio::RenderedFrames();
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60);
  // Ten frames of 1/60 s are 8000 output frames at 48 kHz. The mix comes in whole blocks, so the
  // count may be off by up to one.
  EXPECT_NEAR(static_cast<double>(Audio::RenderedFrames() - before), 8000, Audio::kBlockFrames);
  Audio::Close();
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameMixTest,
                         ::testing::Values(FrameCase{"huge", 1e30f, static_cast<int64_t>(Audio::kMaxFrameMixSeconds * 48000)},
                                           FrameCase{"infinite", std::numeric_limits<float>::infinity(),
                                                     static_cast<int64_t>(Audio::kMaxFrameMixSeconds * 48000)},
                                           FrameCase{"notANumber", std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace korvane::test
