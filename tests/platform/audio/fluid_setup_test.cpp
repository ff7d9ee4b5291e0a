#include "platform/audio/fluid_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace korvane::test {
namespace {

constexpr int kStrings = 48;    // five or six voices a note in the SoundFont
constexpr int kXylophone = 13;  // a stereo pair: two voices a note

class KeepLoudestLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SoundFontFile().empty()) GTEST_SKIP() << "no SoundFont installed";
    ASSERT_TRUE(thinned_.Create(kMaxPolyphony));
    ASSERT_TRUE(whole_.Create(kMaxPolyphony));
  }
  void TearDown() override {
    thinned_.Destroy();
    whole_.Destroy();
  }

  // Strikes the note on both synthesizers, thinning it on one.
  void Strike(int program, int note, int layers) {
    for (FluidSynth* f : {&thinned_, &whole_}) {
      fluid_synth_program_change(f->synth, 0, program);
      fluid_synth_noteon(f->synth, 0, note, 100);
    }
    KeepLoudestLayers(thinned_.synth, layers);
  }

  // The next `blocks` of 64 frames, left and right interleaved.
  static std::vector<float> Render(FluidSynth& f, int blocks) {
    std::vector<float> out(static_cast<size_t>(2 * 64 * blocks));
    for (int b = 0; b < blocks; ++b) {
      float* at = out.data() + 2 * 64 * b;
      fluid_synth_write_float(f.synth, 64, at, 0, 2, at, 1, 2);
    }
    return out;
  }

  // The attenuations of the voices sounding, quietest last.
  static std::vector<float> Attenuations(FluidSynth& f) {
    std::array<fluid_voice_t*, kMaxPolyphony + 1> voices{};
    fluid_synth_get_voicelist(f.synth, voices.data(), static_cast<int>(voices.size()), -1);
    std::vector<float> out;
    for (size_t i = 0; i < voices.size() && voices[i]; ++i) out.push_back(fluid_voice_gen_get(voices[i], GEN_ATTENUATION));
    std::sort(out.begin(), out.end());
    return out;
  }

  static float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
  }

  FluidSynth thinned_, whole_;
};

TEST_F(KeepLoudestLayersTest, ALayeredNoteKeepsItsLoudestVoicesAndTheOthersEndUnheard) {
  Strike(kStrings, 60, 2);
  Render(thinned_, 3);
  Render(whole_, 3);
  const std::vector<float> all = Attenuations(whole_);
  ASSERT_GT(all.size(), 2u);
  EXPECT_EQ(Attenuations(thinned_), std::vector<float>(all.begin(), all.begin() + 2));  // the rest are freed
  EXPECT_GT(Peak(Render(thinned_, 16)), 1e-3f);
}

TEST_F(KeepLoudestLayersTest, ANoteThinnedToNothingNeverSounds) {
  Strike(kStrings, 60, 0);
  EXPECT_LT(Peak(Render(thinned_, 16)), 1e-6f);
  EXPECT_EQ(fluid_synth_get_active_voice_count(thinned_.synth), 0);
  EXPECT_GT(Peak(Render(whole_, 16)), 1e-3f);
}

TEST_F(KeepLoudestLayersTest, NotesOfFewLayersAndTheNotesBeforeTheNewestPlayBitForBit) {
  Strike(kXylophone, 60, 2);  // two voices: left as it is
  EXPECT_EQ(Render(thinned_, 8), Render(whole_, 8));
  Strike(kStrings, 48, 6);  // no more than it has
  EXPECT_EQ(Render(thinned_, 8), Render(whole_, 8));
  const size_t before = Attenuations(whole_).size();
  Strike(kStrings, 60, 2);  // only the newest note is thinned
  Render(thinned_, 3);
  Render(whole_, 3);
  EXPECT_EQ(Attenuations(thinned_).size(), before + 2);
  EXPECT_GT(Attenuations(whole_).size(), before + 2);
}

}  // namespace
}  // namespace korvane::test
