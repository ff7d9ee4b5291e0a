/*
 * Plays notes through a synthesizer component and judges them by the rendered sound and by
 * SynthStream's counters. NoteOn hands a note over, and Listen then renders the time in which it
 * sounds, ends or rings out. Bus settings and counters are reached through SynthStream itself, not
 * the component, so tests put changed buses back and compare counters with earlier readings.
 */
#include "platform/audio/synthesizer.h"

#include "platform/audio/synth_stream.h"
#include "platform/core/game_object.h"
#include "platform/audio/audio_fixture.h"

namespace korvane::test {
namespace {

// The plain TEST_F tests share this fixture but must not call GetParam, which has a value only in
// the TEST_P ones.
class SynthesizerTest : public LoopbackTest, public ::testing::WithParamInterface<int> {
 protected:
  // Created after the base class has built its engine, but before SetUp opens the output.
  Synthesizer* synth_ = GameObject::Create("synth")->AddComponent<Synthesizer>();
};

TEST_P(SynthesizerTest, ANoteSoundsAtItsPitchWithinOneDeviceBuffer) {
  Listen(0.05);
  ASSERT_TRUE(synth_->NoteOn(GetParam(), 0.8f, 0.3f));
  const std::vector<float> heard = Listen(0.6);
  EXPECT_LE(FirstSound(heard), static_cast<size_t>(Audio::kDeviceBufferFrames));
  const size_t start = FirstSound(heard);
  // Skips 480 samples, 10 ms, past the onset so that the attack does not blur the pitch, then
  // analyses 8192 samples, about 0.17 s.
  EXPECT_EQ(StrongestNote(std::span<const float>(heard).subspan(start + 480, 8192), Audio::kSampleRate), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Notes, SynthesizerTest, ::testing::Values(40, 48, 60, 72, 91));

TEST_F(SynthesizerTest, NotesEndAfterTheirLengthAndLouderVelocitiesAreLouder) {
  synth_->NoteOn(60, 0.25f, 0.1f);
  const double soft = Rms(std::span<const float>(Listen(0.1)));
  // Leaves time for the 0.1 s note to end and its tail to fade, so that the next level belongs to
  // the new note alone.
  Listen(2.0);
  EXPECT_EQ(SynthStream::HeldNotes(), 0);
  EXPECT_LT(Rms(Listen(0.1)), 1e-3);  // rung out
  synth_->NoteOn(60, 1.0f, 0.1f);
  EXPECT_GT(Rms(std::span<const float>(Listen(0.1))), 2 * soft);
  synth_->NoteOn(60, 0.0f, 0.1f);  // no force, no sound: nothing is held
  Listen(0.2);
  EXPECT_EQ(SynthStream::HeldNotes(), 0);
}

TEST_F(SynthesizerTest, ABusSetsItsNotesGainWithoutTouchingTheirVelocity) {
  SynthStream::SetBus(1, {-12.0f, false, false});
  synth_->NoteOn(60, 0.8f, 0.3f);
  const double plain = Rms(std::span<const float>(Listen(0.3)));
  // Lets the first note ring out; its tail would otherwise raise the level measured for the
  // quieter one.
  Listen(2.0);
  synth_->NoteOn(60, 0.8f, 0.3f, 1);
  const double quiet = Rms(std::span<const float>(Listen(0.3)));
  EXPECT_NEAR(Decibels(quiet / plain), -12, 1.0);
  SynthStream::SetBus(1, {});
}

TEST_F(SynthesizerTest, AHeldNoteOfALayeredPresetSoundsOnTwoVoices) {
  synth_->program = 48;  // strings: five or six voices a note in the SoundFont
  synth_->NoteOn(60, 0.5f, 1.0f);
  EXPECT_GT(Rms(std::span<const float>(Listen(0.3))), 1e-3);
  EXPECT_EQ(SynthStream::SoundingVoices(), 2);
}

TEST_F(SynthesizerTest, YieldingNotesLeaveTheVoicesOthersNeedSoTheseAreNeverStolen) {
  SynthStream::SetBus(0, {0, true, false});
  synth_->program = 48;  // strings: each held note keeps its two voices
  const SynthStream::NoteFigures before = SynthStream::Figures();
  for (int round = 0; round < 8; ++round) {
    // The keys run through 30 to 119 and wrap around: round 0 strikes 30 to 69, round 2 strikes
    // 110 to 119 and then 30 to 59.
    for (int i = 0; i < 40; ++i) synth_->NoteOn(30 + (round * 40 + i) % 90, 0.5f, 5.0f, 0);
    // Over eight rounds these are 16 different keys, 50 to 65. Only 0.16 s are rendered in all, so
    // none of the 5 s notes reaches its end and frees its voices.
    for (int i = 0; i < 2; ++i) synth_->NoteOn(50 + 2 * round + i, 0.5f, 5.0f, 2);
    Listen(0.02);
  }
  const SynthStream::NoteFigures after = SynthStream::Figures();
  EXPECT_GT(after.leftOut + after.cut, before.leftOut + before.cut);  // the hits ran out of voices
  EXPECT_EQ(after.keptAtCap, before.keptAtCap);
  EXPECT_EQ(after.noteOnsAtCap, before.noteOnsAtCap);
  SynthStream::SetBus(0, {});
}

TEST(SynthesizerSilentTest, WithoutAnOutputNotesAreNotHandedOver) {
  Engine engine;
  ASSERT_FALSE(Audio::IsOpen());
  EXPECT_FALSE(GameObject::Create("synth")->AddComponent<Synthesizer>()->NoteOn(60, 1, 0.1f));
}

}  // namespace
}  // namespace korvane::test
