/*
 * Drives the audio manager by direct calls and by game events, then listens to the loopback output
 * to find which notes sounded, when and how loudly. The fixture gives it a synthesizer and a
 * session, whose `invincible` flag moves the block hits up an octave. Other tests switch the sound
 * layer off in the player's profile, destroy the manager or add a second one, and count the notes
 * the synthesizer still holds.
 */
#include "audio/audio_manager.h"

#include <set>

#include "audio/audio_fixture.h"
#include "platform/audio/synth_stream.h"
#include "platform/core/random.h"
#include "session/game_events.h"
#include "session/main_loop.h"

namespace korvane::test {
namespace {

class AudioManagerTest : public GameAudioTest {
 protected:
  // The base opens the audio output before any component is created. The fixed seed makes the
  // randomly drawn notes repeat from one test run to the next.
  void SetUp() override {
    GameAudioTest::SetUp();
    Random::Seed(5);
    GameObject* object = GameObject::Create("AudioManager");
    object->AddComponent<Synthesizer>();
    manager_ = object->AddComponent<AudioManager>();
    session_ = GameObject::Create("MainLoop")->AddComponent<MainLoop>();
  }

  // The note heard in a sound that starts within `heard` (after its attack).
  static int NoteIn(const std::vector<float>& heard) {
    const size_t start = FirstSound(heard);
    // At least 8672 samples must follow the onset, 480 for the attack and 8192 to analyse. A
    // shorter recording gives -1, which is no note and so fails the callers' comparisons.
    if (start + 480 + 8192 > heard.size()) return -1;
    return StrongestNote(std::span<const float>(heard).subspan(start + 480, 8192), Audio::kSampleRate);
  }

  AudioManager* manager_ = nullptr;
  MainLoop* session_ = nullptr;
};

struct HitCase {
  bool invincible;
  std::set<int> notes;
  int lastDegree;
};

class BlockHitTest : public AudioManagerTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BlockHitTest, HitsPlayTheScaleButItsLastDegreeAnOctaveUpWhileInvincible) {
  session_->invincible = GetParam().invincible;
  std::set<int> heard;
  // Each hit gets a second of its own, so one recording holds one new note. The set must match
  // exactly: a note that never turns up fails the test just as a wrong one does.
  for (int i = 0; i < 30; ++i) {
    manager_->playBlockHitSound(0.5f);
    heard.insert(NoteIn(Listen(1.0)));
  }
  EXPECT_EQ(heard, GetParam().notes);
  EXPECT_FALSE(heard.contains(GetParam().lastDegree));
}

// Each note of the second case is 12 semitones above its partner in the first: 48 becomes 60, and
// the excluded 57 becomes 69.
INSTANTIATE_TEST_SUITE_P(Octaves, BlockHitTest,
                         ::testing::Values(HitCase{false, {48, 50, 52, 55}, 57}, HitCase{true, {60, 62, 64, 67}, 69}));

TEST_F(AudioManagerTest, BreaksPickupsAndScoreStepsPlayTheirNotes) {
  std::set<int> breaks;
  for (int i = 0; i < 40; ++i) {
    manager_->playBlockKillSound(1);
    breaks.insert(NoteIn(Listen(1.2)));
  }
  for (int note : breaks) {
    EXPECT_GE(note, 60);
    EXPECT_LE(note, 91);
    EXPECT_NE(note % 12, 9) << note;  // the last degree (A) is never drawn
  }
  EXPECT_GE(breaks.size(), 6u);
  std::set<int> pickups;
  for (int i = 0; i < 20; ++i) {
    manager_->playCollectItem();
    pickups.insert(NoteIn(Listen(2.5)));
  }
  EXPECT_TRUE(std::includes(std::set<int>{36, 38, 40, 43}.begin(), std::set<int>{36, 38, 40, 43}.end(),
                            pickups.begin(), pickups.end()));
  EXPECT_GE(pickups.size(), 3u);
  // Score notes 0 and 12 must sound an octave apart, at 48 and 60.
  manager_->playScoreNote(0);
  EXPECT_EQ(NoteIn(Listen(0.6)), 48);
  manager_->playScoreNote(12);
  EXPECT_EQ(NoteIn(Listen(0.6)), 60);
}

TEST_F(AudioManagerTest, TheStarArpeggioRisesInFiveStrokes014SecondsApart) {
  Listen(0.05);
  manager_->playCollectStar();
  const std::vector<float> heard = Listen(1.5);
  const std::vector<size_t> onsets = Onsets(heard, 240);
  ASSERT_EQ(onsets.size(), 5u);
  const int expected[] = {40, 43, 45, 45, 45};
  double previousPeak = 0;
  for (size_t k = 0; k < 5; ++k) {
    if (k > 0) {
      // The gap of 0.14 s is 28 frames of 5 ms. The tolerance is a little over one frame, since a
      // timed stroke can only start on a frame.
      EXPECT_NEAR(Seconds(onsets[k] - onsets[k - 1]), 0.14, 0.006) << "stroke " << k;
    }
    // The window ends 6240 samples after the onset, about 0.13 s with 240 samples to 5 ms, so it
    // closes before the next stroke begins.
    const std::span<const float> stroke = std::span<const float>(heard).subspan(onsets[k] + 240, 6000);
    EXPECT_EQ(StrongestNote(stroke, Audio::kSampleRate, 30, 70), expected[k]) << "stroke " << k;
    // Louder each time: the loudest 5 ms of each stroke's start.
    double peak = 0;
    for (double e : Envelope(stroke.first(2400), 240)) peak = std::max(peak, e);
    EXPECT_GT(peak, previousPeak) << "stroke " << k;
    previousPeak = peak;
  }
}

TEST_F(AudioManagerTest, WithSoundOffNothingPlaysNotEvenTheArpeggio) {
  SetLayer(EAudioLayer::Sound, false);
  EXPECT_FALSE(AudioManager::AudioOn());
  manager_->playBlockHitSound(0);
  manager_->playBlockKillSound(0);
  manager_->playScoreNote(3);
  manager_->playCollectItem();
  manager_->playCollectStar();
  manager_->playSetSoundOn();
  // Listening for 1.5 s covers the whole arpeggio, whose fifth stroke would come 4 × 0.14 = 0.56 s
  // after the first.
  EXPECT_LT(Rms(Listen(1.5)), 1e-5);
  EXPECT_EQ(SynthStream::HeldNotes(), 0);
}

TEST_F(AudioManagerTest, AnArpeggioStartedWithSoundOnPlaysToItsEnd) {
  Listen(0.05);
  // `heard_` keeps growing across calls to Listen, so this mark lets the check span the recordings
  // before and after the switch.
  const size_t from = heard_.size();
  manager_->playCollectStar();
  // After 0.2 s only the strokes at 0 and 0.14 s have sounded. The other three must still come
  // with the layer off.
  Listen(0.2);
  SetLayer(EAudioLayer::Sound, false);
  Listen(1.2);
  EXPECT_EQ(Onsets(std::span<const float>(heard_).subspan(from), 240).size(), 5u);
}

TEST_F(AudioManagerTest, GameEventsPlayNotesAndAGoneManagerPlaysNone) {
  GameEvents::OnBlockHit.Fire(3, Vector3{});
  EXPECT_GT(Rms(Listen(0.3)), 1e-3);
  // The hit's note gets a second to end, so that the count of held notes at the end can only come
  // from the later events.
  Listen(1.0);
  Destroy(manager_->gameObject());
  Listen(0.05);
  EXPECT_EQ(AudioManager::Instance(), nullptr);
  GameEvents::OnBlockBroken.Fire(3, Vector3{});
  GameEvents::OnStarCollected.Fire();
  EXPECT_EQ(SynthStream::HeldNotes(), 0);
}

TEST_F(AudioManagerTest, ASecondManagerStaysUnregisteredAndSilent) {
  GameObject* other = GameObject::Create("Other");
  other->AddComponent<Synthesizer>();
  other->AddComponent<AudioManager>();
  // The manager from SetUp registered first and keeps its place as the instance.
  EXPECT_EQ(AudioManager::Instance(), manager_);
  GameEvents::OnBlockHit.Fire(3, Vector3{});
  Listen(0.05);
  EXPECT_EQ(SynthStream::HeldNotes(), 1);  // one note for one hit, not one per manager
}

}  // namespace
}  // namespace korvane::test
