#pragma once
// A test engine with the loopback output open: what the sources play is rendered here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "support/audio_analysis.h"

namespace korvane::test {

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Audio::Open(AudioOutput::Loopback)); }
  void TearDown() override { Audio::Close(); }

  // Mono mix of the next `seconds`.
  std::vector<float> Listen(double seconds) {
    std::vector<float> stereo(2 * static_cast<size_t>(std::lround(seconds * Audio::kSampleRate)));
    Audio::RenderLoopback(stereo, static_cast<int>(stereo.size() / 2));
    return Mono(stereo);
  }

  static std::shared_ptr<AudioClip> Tone(double hz, double seconds) { return ToneClip(hz, seconds); }

  static double Seconds(size_t samples) { return static_cast<double>(samples) / Audio::kSampleRate; }

  Engine engine_;
};

}  // namespace korvane::test
