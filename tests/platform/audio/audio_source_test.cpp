/*
 * Checks audio sources by measuring what they render. The loopback tests set a source up, start it
 * and call Listen, which both moves the output on and returns the samples, so the order and length
 * of the Listen calls decide which moment each measurement covers. The last tests work without an
 * output: PlayingFrames runs one scenario with and without the mix, and the two isPlaying
 * histories must be equal.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/audio/audio_fixture.h"

namespace korvane::test {
namespace {

// Samples from the first to the last one that sounds.
std::span<const float> Sounding(const std::vector<float>& s) {
  const size_t first = FirstSound(s, 1e-3f);
  // Trims silence from the end only, so a quiet stretch between two sounding samples still counts
  // towards the length. The bound on first keeps the span from going negative when nothing sounds.
  size_t last = s.size();
  while (last > first && std::fabs(s[last - 1]) <= 1e-3f) --last;
  return std::span<const float>(s).subspan(first, last - first);
}

struct PitchCase {
  float pitch;
  double hz;
  double seconds;
};

class SourcePitchTest : public LoopbackTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(SourcePitchTest, PitchScalesFrequencyUpAndLengthDown) {
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = Tone(440, 0.25);
  source->SetPitch(GetParam().pitch);
  source->Play();
  // Longer than the slowest case, 0.5 s, so the whole tone is heard and the source has ended by
  // the isPlaying check.
  const std::vector<float> heard = Listen(0.8);
  const std::span<const float> sounding = Sounding(heard);
  EXPECT_NEAR(ZeroCrossingHz(sounding, Audio::kSampleRate), GetParam().hz, 2.0);
  EXPECT_NEAR(Seconds(sounding.size()), GetParam().seconds, 0.01);
  EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Pitches, SourcePitchTest,
                         ::testing::Values(PitchCase{1.0f, 440, 0.25}, PitchCase{0.5f, 220, 0.5}, PitchCase{2.0f, 880, 0.125}));

TEST_F(LoopbackTest, StartTimeSkipsIntoTheClipAndLoopingKeepsItGoing) {
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = Tone(440, 0.25);
  source->SetTime(0.1f);
  source->Play();
  // Starting 0.1 s into a 0.25 s clip leaves 0.15 s to hear.
  EXPECT_NEAR(Seconds(Sounding(Listen(0.5)).size()), 0.15, 0.01);

  // The first play has run out, so the second starts from the beginning with looping on.
  source->SetTime(0);
  source->loop = true;
  source->Play();
  const std::vector<float> looped = Listen(1.0);
  EXPECT_TRUE(source->isPlaying());
  // The last 4800 samples are the final 0.1 s. A 0.25 s clip reaches them only in its fourth pass,
  // so sound here proves that it repeats.
  EXPECT_GT(Rms(std::span<const float>(looped).last(4800)), 0.2);
}

TEST_F(LoopbackTest, MuteSilencesWithoutStoppingAndVolumeScalesLoudness) {
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = Tone(440, 1.0);
  source->Play();
  // The reference level for the later ratios, taken at the default volume before anything changes.
  const double full = Rms(Listen(0.1));
  // OpenAL ramps each change of gain over a few milliseconds, so each is heard after that.
  source->SetVolume(0.5f);
  Listen(0.02);
  // Halving the amplitude is 20 * log10(0.5), about -6.02 dB.
  EXPECT_NEAR(Decibels(Rms(Listen(0.1)) / full), -6.0, 0.5);
  source->SetMute(true);
  Listen(0.02);
  EXPECT_LT(Rms(Listen(0.1)), 1e-4);
  EXPECT_TRUE(source->isPlaying());
  // Read while still muted; 0.34 s have been rendered since Play, and muting came at 0.22 s. A
  // source that froze on mute would therefore stay below the 0.25 s checked at the end.
  const float mutedAt = source->time();
  source->SetMute(false);
  Listen(0.02);
  EXPECT_NEAR(Decibels(Rms(Listen(0.1)) / full), -6.0, 0.5);
  EXPECT_GT(mutedAt, 0.25f);  // it went on playing while muted
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

// Bounds in decibels on the filtered level relative to the plain one: the 10 kHz tone must drop by
// at least 20 dB, while the 200 Hz tone may lose at most 3 dB under the 500 Hz cutoff.
struct FilterCase {
  double hz;
  double maxDb;  // the filtered tone at most this loud against the plain one
  double minDb;
};

class LowPassTest : public LoopbackTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LowPassTest, ListenersFilterCutsHighTonesAndKeepsLowOnes) {
  GameObject* ears = GameObject::Create("ears");
  ears->AddComponent<AudioListener>();
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = Tone(GetParam().hz, 1.0);
  // Five stretches are rendered, 0.75 s in all; looping rules out the clip's end as a reason for a
  // lower level.
  source->loop = true;
  source->Play();
  Listen(0.05);
  const double plain = Rms(Listen(0.2));
  auto* filter = ears->AddComponent<AudioLowPassFilter>();
  filter->SetCutoffFrequency(500);
  Listen(0.05);  // the filter settles
  const double filtered = Rms(Listen(0.2));
  EXPECT_LE(Decibels(filtered / plain), GetParam().maxDb);
  EXPECT_GE(Decibels(filtered / plain), GetParam().minDb);
  Engine::Current().Destroy(filter);
  engine_.Frame(1.0f / 60);
  Listen(0.05);
  // With the filter gone the level must return to the plain one, so its effect does not outlast
  // the component.
  EXPECT_NEAR(Decibels(Rms(Listen(0.2)) / plain), 0.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Tones, LowPassTest,
                         ::testing::Values(FilterCase{10000, -20, -200}, FilterCase{200, 0.5, -3}));

TEST(AudioSourceSilentTest, WithoutAnOutputASourceKeepsItsFields) {
  Engine engine;
  ASSERT_FALSE(Audio::IsOpen());
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = AudioClip::FromSamples("c", std::vector<float>(4800, 0.5f), Audio::kSampleRate);
  EXPECT_FLOAT_EQ(source->clip->lengthSeconds(), 0.1f);
  source->SetVolume(0.3f);
  source->SetPitch(0.5f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());  // on the output's clock, which this engine never runs
  EXPECT_FLOAT_EQ(source->volume(), 0.3f);
  EXPECT_FLOAT_EQ(source->pitch(), 0.5f);
  EXPECT_FLOAT_EQ(AudioClip::Silent("s", 0.4f)->lengthSeconds(), 0.4f);
  // 0.4 s at 48000 frames a second is 19200 frames.
  EXPECT_EQ(AudioClip::Silent("s", 0.4f)->frames(), 19200);
}

// Without an output a source plays on the blocks the mix would have made: the game reads the
// same isPlaying, frame by frame, as with the loopback mixing (a run with and without the mix
// takes the same course).
struct SilentCase {
  const char* name;
  int clipFrames;
  float pitch;
  bool loop;
  float startSeconds;
  int pauseAt, resumeAt, stopAt;  // frames; -1: never
};

// Returns one entry per game frame, read after that frame ran: 90 frames of 1/60 s, 1.5 s in all.
// A pause, resume or stop is applied before its frame, so it already shows in the entry of the
// same index.
std::vector<int> PlayingFrames(bool mixed, const SilentCase& c) {
  if (mixed) {
    EXPECT_TRUE(Audio::Open(AudioOutput::Loopback));
  }
  std::vector<int> playing;
  {
    // The inner scope destroys the engine and its source before Audio::Close below.
    Engine engine;
    Audio::Attach(engine);
    auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = AudioClip::FromSamples("c", std::vector<float>(static_cast<size_t>(c.clipFrames), 0.5f), Audio::kSampleRate);
    source->loop = c.loop;
    source->SetPitch(c.pitch);
    source->SetTime(c.startSeconds);
    source->Play();
    for (int frame = 0; frame < 90; ++frame) {
      if (frame == c.pauseAt) source->Pause();
      if (frame == c.resumeAt) source->UnPause();
      if (frame == c.stopAt) source->Stop();
      engine.Frame(1.0f / 60);
      playing.push_back(source->isPlaying());
    }
  }
  Audio::Close();
  return playing;
}

// A game frame is 48000 / 60 = 800 output frames while the mix works in blocks of 256, so the clip
// lengths probe the rounding: 256 * 47 = 12032 fills its last block exactly, and one frame more
// needs a 48th. Pitch scales the time taken: 9000 frames at 0.5 last 18000 output frames.
TEST(AudioSourceSilentTest, WithoutAnOutputASourcePlaysAsTheMixWould) {
  const SilentCase cases[] = {
      {"one shot", 12000, 1, false, 0, -1, -1, -1},
      {"ends on a block's edge", 256 * 47, 1, false, 0, -1, -1, -1},
      {"a block's edge, one frame more", 256 * 47 + 1, 1, false, 0, -1, -1, -1},
      {"slowed down", 9000, 0.5f, false, 0, -1, -1, -1},
      {"sped up", 30000, 2, false, 0, -1, -1, -1},
      {"started inside", 40000, 1, false, 0.5f, -1, -1, -1},
      {"paused and resumed", 20000, 1, false, 0, 10, 40, -1},
      {"stopped", 40000, 1, false, 0, -1, -1, 20},
      {"looping", 5000, 1, true, 0, -1, -1, 60},
  };
  for (const SilentCase& c : cases) {
    const std::vector<int> mixed = PlayingFrames(true, c);
    const std::vector<int> silent = PlayingFrames(false, c);
    EXPECT_EQ(silent, mixed) << c.name;
    // Two histories of nothing but zeros would also be equal; this makes sure the source really
    // started.
    EXPECT_EQ(mixed.front(), 1) << c.name;
  }
}

}  // namespace
}  // namespace korvane::test
