/*
 * Runs an audio controller inside a test engine and judges it by the sound that was mixed, with
 * the state of its sources checked beside it. A test fills AudioFiles first and then calls Start,
 * because activating the object is what initializes the controller. After that it triggers sounds
 * by tag, click or cue and calls Listen, which moves time on and returns just the samples of that
 * stretch, so the order of triggers and listens is the test's timeline. The fixtures build on each
 * other: the UI one adds two buttons that share a record, and the cue one plays page cues against
 * those buttons.
 */
#include "audio/korvane_audio_controller.h"

#include <numbers>
#include <set>

#include "audio/audio_base.h"
#include "audio/audio_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/camera/camera.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "ui/ui_cues.h"

namespace korvane::test {
namespace {

std::shared_ptr<const AudioClip> Tone(double hz, double seconds) { return ToneClip(hz, seconds); }

// A record that sounds only when asked to: awake play and looping are off. Fields not set here,
// such as the fades and the waiting rule, keep their defaults, so a test changes just what it is
// about.
std::shared_ptr<AudioComponent> Named(std::string tag, std::vector<std::shared_ptr<const AudioClip>> clips) {
  auto record = std::make_shared<AudioComponent>();
  record->AudioTriggerTag = std::move(tag);
  record->ClipToPlay = std::move(clips);
  record->PlayOnAwake = false;
  record->DoLoop = false;
  return record;
}

class ControllerTest : public GameAudioTest {
 protected:
  // The object is switched off before the controller is added, so that initialization waits for
  // Start and finds the test's AudioFiles. The fixed seed makes the clip picks and chance draws
  // the same on each run.
  void SetUp() override {
    GameAudioTest::SetUp();
    Random::Seed(11);
    object_ = GameObject::Create("KorvaneAudioController");
    object_->SetActive(false);
    object_->AddComponent<AudioSource>();
    controller_ = object_->AddComponent<KorvaneAudioController>();
  }
  // Enabling initializes.
  void Start() { object_->SetActive(true); }
  // The result of the lookup is used unchecked, so the tag must belong to a record the controller
  // already knows: call this after Start.
  AudioSource& SourceOf(std::string_view tag) { return *controller_->AudioEvents.find(tag)->second->Source.Get(); }
  // Measures the pitch from 480 samples (10 ms) after the first audible one, to keep the onset
  // out, over the next 4320. That needs more than 4800 samples after the onset; with fewer it
  // gives 0, which no expected pitch matches.
  static double Hz(const std::vector<float>& heard) {
    const size_t start = FirstSound(heard, 1e-3f);
    return start + 4800 < heard.size() ? ZeroCrossingHz(std::span<const float>(heard).subspan(start + 480, 4320), Audio::kSampleRate) : 0;
  }

  GameObject* object_ = nullptr;
  KorvaneAudioController* controller_ = nullptr;
};

struct ChanceCase {
  float chance;
  int expectedPlays;
};

class TriggerChanceTest : public ControllerTest, public ::testing::WithParamInterface<ChanceCase> {};

// Each round listens for 0.15 s, longer than the 0.1 s tone, so a sound has ended before the next
// trigger and cannot be counted in two rounds.
TEST_P(TriggerChanceTest, AChanceOf100AlwaysPlaysAndOf0Never) {
  auto record = Named("Hit", {Tone(440, 0.1)});
  record->AudioTriggerChance = GetParam().chance;
  controller_->AudioFiles = {record};
  Start();
  int plays = 0;
  for (int i = 0; i < 40; ++i) {
    controller_->TriggerAudio("Hit");
    plays += Rms(Listen(0.15)) > 0.05 ? 1 : 0;
  }
  EXPECT_EQ(plays, GetParam().expectedPlays);
}

// The chance of 1 tells a percentage from a fraction: as a fraction it would play all 40 times,
// while one in a hundred comes to 0.4 plays in 40 on average. That it is none depends on the seed
// in SetUp and on the number of draws.
INSTANTIATE_TEST_SUITE_P(Chances, TriggerChanceTest,
                         ::testing::Values(ChanceCase{100, 40}, ChanceCase{0, 0}, ChanceCase{1, 0}));

// A tag without a record and a record without clips both drop the trigger along with its callback,
// so a caller must not count on being called back.
TEST_F(ControllerTest, AnUnknownTagPlaysNothingAndNeverCompletes) {
  controller_->AudioFiles = {Named("Hit", {Tone(440, 0.1)}), Named("Empty", {})};
  Start();
  int completions = 0;
  controller_->TriggerAudio("Miss", [&] { ++completions; });
  controller_->TriggerAudio("Empty", [&] { ++completions; });
  EXPECT_LT(Rms(Listen(0.5)), 1e-5);
  EXPECT_EQ(completions, 0);
  controller_->TriggerAudio("Hit", [&] { ++completions; });
  // The two listens bracket the clip's 0.1 s: nothing at 0.09 s, one completion by 0.12 s.
  Listen(0.09);
  EXPECT_EQ(completions, 0);
  Listen(0.03);
  EXPECT_EQ(completions, 1);  // after the clip's length
}

// The first record keeps the default, which is to wait; only the second turns waiting off. Two
// clips each make an unwanted new pick visible as well as a restart.
TEST_F(ControllerTest, WaitingForThePreviousSoundIgnoresASecondTrigger) {
  auto waits = Named("Wait", {Tone(440, 1.0), Tone(880, 1.0)});
  auto restarts = Named("Restart", {Tone(440, 1.0), Tone(880, 1.0)});
  restarts->WaitForPrevSoundToFinish = false;
  controller_->AudioFiles = {waits, restarts};
  Start();
  controller_->TriggerAudio("Wait");
  Listen(0.5);
  const float at = SourceOf("Wait").time();
  auto clip = SourceOf("Wait").clip;
  for (int i = 0; i < 6; ++i) controller_->TriggerAudio("Wait");
  Listen(0.1);
  EXPECT_EQ(SourceOf("Wait").clip, clip);
  // Six ignored triggers leave the clip running from about 0.5 s to 0.6 s; a restart would show
  // about 0.1 s here.
  EXPECT_NEAR(SourceOf("Wait").time(), at + 0.1f, 0.02f);
  Listen(0.5);

  controller_->TriggerAudio("Restart");
  Listen(0.5);
  std::set<const AudioClip*> picks;
  for (int i = 0; i < 8; ++i) {
    controller_->TriggerAudio("Restart");
    Listen(0.1);
    // Started afresh, the source is about 0.1 s in. Had the first of these triggers been ignored,
    // it would stand near 0.6 s.
    EXPECT_LT(SourceOf("Restart").time(), 0.12f);
    picks.insert(SourceOf("Restart").clip.get());
  }
  EXPECT_EQ(picks.size(), 2u);  // a new pick each time
}

// The callback of a stop follows the clip's length and not the silence: with a 0.5 s clip it is
// still out 0.22 s after the stop and has come by 0.52 s.
TEST_F(ControllerTest, StopWithoutFadeStopsAtOnceAndTheFinishWaitsTheClip) {
  auto record = Named("Loop", {Tone(440, 0.5)});
  record->DoLoop = true;
  controller_->AudioFiles = {record};
  Start();
  controller_->TriggerAudio("Loop");
  EXPECT_GT(Rms(Listen(0.8)), 0.15);
  int finished = 0;
  controller_->StopAudio("Loop", [&] { ++finished; });
  Listen(0.02);  // the gain ramps down over a few milliseconds
  EXPECT_LT(Rms(Listen(0.2)), 1e-5);
  EXPECT_FALSE(SourceOf("Loop").isPlaying());
  EXPECT_EQ(finished, 0);
  Listen(0.3);
  EXPECT_EQ(finished, 1);
}

// The bounds are loose on purpose of the check: they require a level that is clearly between
// silence and full during a fade, without fixing the fade's curve. Levels are compared with the
// faded-in one, so the tone's own strength does not matter.
TEST_F(ControllerTest, FadesReachTheirVolumeOverTheirDelays) {
  auto record = Named("Pad", {Tone(440, 4.0)});
  record->Volume = 0.5f;
  record->AudioFadeInDelay = 1;
  record->AudioFadeOutDelay = 0.5f;
  controller_->AudioFiles = {record};
  Start();
  controller_->TriggerAudio("Pad");
  const std::vector<float> in = Listen(1.5);
  const double full = Rms(std::span<const float>(in).last(4800));  // faded in
  EXPECT_GT(full, 0.05);
  EXPECT_LT(Rms(std::span<const float>(in).first(2400)), 0.3 * full);  // the first 0.05 s
  EXPECT_LT(Rms(std::span<const float>(in).subspan(19200, 2400)), 0.9 * full);  // 0.4 s in, still rising
  controller_->StopAudio("Pad");
  const std::vector<float> out = Listen(0.7);
  // Sample 12000 is 0.25 s into the 0.5 s fade-out. The last 4800 samples below begin at 0.6 s,
  // when the fade is over and the source has stopped.
  const double halfway = Rms(std::span<const float>(out).subspan(12000, 2400));
  EXPECT_GT(halfway, 0.05 * full);
  EXPECT_LT(halfway, 0.95 * full);
  EXPECT_LT(Rms(std::span<const float>(out).last(4800)), 1e-5);
  EXPECT_FALSE(SourceOf("Pad").isPlaying());
}

// Muting takes the sound away but not the playback: the source runs on through the muted second,
// so after another 0.5 s it stands at 1.5 s. A changed profile is applied here by calling
// UpdateAudioSettings.
TEST_F(ControllerTest, MusicMutedInTheProfilePlaysSilentlyAndResumesInPlace) {
  SetLayer(EAudioLayer::Music, false);
  auto music = Named("Music", {Tone(220, 8.0)});
  music->AudioLayer = EAudioLayer::Music;
  music->PlayOnAwake = true;
  music->DoLoop = true;
  controller_->AudioFiles = {music};
  Start();
  EXPECT_LT(Rms(Listen(1.0)), 1e-5);
  EXPECT_TRUE(SourceOf("Music").isPlaying());
  SetLayer(EAudioLayer::Music, true);
  controller_->UpdateAudioSettings();
  const std::vector<float> heard = Listen(0.5);
  EXPECT_GT(Rms(std::span<const float>(heard).last(4800)), 0.15);
  EXPECT_NEAR(SourceOf("Music").time(), 1.5f, 0.02f);  // it went on while muted
  SetLayer(EAudioLayer::Music, false);
  controller_->UpdateAudioSettings();
  Listen(0.02);
  EXPECT_LT(Rms(Listen(0.2)), 1e-5);
}

// The two tones are an octave apart, so the measured pitch tells which record answered the tag.
TEST_F(ControllerTest, ALaterRecordWithTheSameTagWins) {
  controller_->AudioFiles = {Named("Hit", {Tone(440, 0.3)}), Named("Hit", {Tone(880, 0.3)})};
  Start();
  controller_->TriggerAudio("Hit");
  EXPECT_NEAR(Hz(Listen(0.4)), 880, 3);
}

TEST_F(ControllerTest, InitializingAgainLeavesOneSetOfSourcesAndListeners) {
  GameObject* button = GameObject::Create("Button");
  auto ui = Named("", {Tone(660, 0.2)});
  ui->Event = UIEventType::PointerClick;
  ui->TargetObjects = {button};
  controller_->AudioFiles = {Named("Hit", {Tone(440, 0.1)}), ui};
  Start();
  int initialized = 0;
  // Added after Start, so it counts just the second initialization.
  controller_->OnInitialize.push_back([&] { ++initialized; });
  controller_->Initialize();
  Listen(0.01);  // the earlier ones go at the end of the frame
  // One child for each of the two records; sources left over from the first initialization would
  // make it more.
  EXPECT_EQ(object_->transform().childCount(), 2);
  EXPECT_EQ(button->GetComponents<AudioBase>().size(), 1u);
  EXPECT_EQ(initialized, 1);
}

TEST_F(ControllerTest, PitchFollowsTheTimeScale) {
  controller_->AudioFiles = {Named("Hit", {Tone(440, 2.0)})};
  Start();
  controller_->TriggerAudio("Hit");
  Time::SetTimeScale(0.5f);
  controller_->AffectPitch();
  Listen(1.0);  // the pitch tween runs in game time, half as fast
  // Half the time scale halves 440 Hz to 220 Hz. Only the last 24000 samples (0.5 s) are measured,
  // after the tween has settled.
  EXPECT_NEAR(ZeroCrossingHz(std::span<const float>(heard_).last(24000), Audio::kSampleRate), 220, 1);
  Time::SetTimeScale(1);
}

// The tone lies at 20 times the cutoff, where even a gentle first-order filter takes off about 26
// dB, so the limit of -20 leaves room. A cutoff of 0 removes the filter component and the level
// returns. All the listening adds up to 1 s, well inside the 2 s tone.
TEST_F(ControllerTest, TheLowPassCutoffSitsOnTheMainCamerasListener) {
  GameObject* eyes = GameObject::Create("Main Camera");
  eyes->SetTag("MainCamera");
  eyes->AddComponent<Camera>();
  auto record = Named("Hiss", {Tone(10000, 2.0)});
  controller_->AudioFiles = {record};
  Start();
  controller_->TriggerAudio("Hiss");
  const double plain = Rms(Listen(0.3));
  controller_->ApplyLowFrequencyCutoff(500);
  Listen(0.05);
  EXPECT_LT(Decibels(Rms(Listen(0.3)) / plain), -20);
  controller_->ApplyLowFrequencyCutoff(0);
  Listen(0.05);
  EXPECT_NEAR(Decibels(Rms(Listen(0.3)) / plain), 0, 0.5);
  EXPECT_EQ(eyes->GetComponent<AudioLowPassFilter>(), nullptr);
}

// Both buttons are targets of one record and so share its source, which is why a mute through one
// is heard on the other.
class UiSoundTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    record_ = Named("", {Tone(660, 0.5), Tone(990, 0.5)});
    record_->Event = UIEventType::PointerClick;
    record_->TargetObjects = {button_, other_};
    controller_->AudioFiles = {record_};
    Start();
  }
  // Hands the click straight to the object's listeners whose mask includes it. Nothing here looks
  // at whether the object is active, so the silence of an inactive button has to come from the
  // listener itself.
  void Click(GameObject& object) {
    PointerEventData data;
    for (AudioBase* listener : object.GetComponents<AudioBase>())
      if (listener->HandledUIEvents() & MaskOf(UIEventType::PointerClick)) listener->OnUIEvent(UIEventType::PointerClick, data);
  }

  GameObject* button_ = GameObject::Create("Play");
  GameObject* other_ = GameObject::Create("Shop");
  std::shared_ptr<AudioComponent> record_;
};

TEST_F(UiSoundTest, AClickSoundsOnAnActiveButtonOnly) {
  ASSERT_NE(button_->GetComponent<AudioOnPointerClick>(), nullptr);
  Click(*button_);
  EXPECT_GT(Rms(Listen(0.3)), 0.2);
  // With the 0.3 s before, this outlasts the 0.5 s clip, so the second measurement starts from
  // silence.
  Listen(0.5);
  button_->SetActive(false);
  Click(*button_);
  EXPECT_LT(Rms(Listen(0.3)), 1e-5);
}

TEST_F(UiSoundTest, ASecondClickWhilePlayingTakesANewPickAtFullVolumeWithoutAFade) {
  record_->AudioFadeInDelay = 0.5f;
  Click(*button_);
  Listen(0.3);  // fading in, still playing
  AudioSource& source = *record_->Source.Get();
  ASSERT_TRUE(source.isPlaying());
  std::set<const AudioClip*> picks;
  // No frame runs between these clicks, so the full volume and the new clip must be set by the
  // click itself and not by a tween.
  for (int i = 0; i < 8; ++i) {
    Click(*button_);
    EXPECT_FLOAT_EQ(source.volume(), record_->Volume);
    picks.insert(source.clip.get());
  }
  EXPECT_EQ(picks.size(), 2u);
}

TEST_F(UiSoundTest, NoFadeInIsFullVolumeAtOnceAndMutingOneListenerMutesAll) {
  Click(*button_);
  EXPECT_FLOAT_EQ(record_->Source.Get()->volume(), 1.0f);
  Listen(0.6);
  other_->GetComponent<AudioOnPointerClick>()->MuteAudio(true);
  Click(*button_);
  Listen(0.02);
  EXPECT_LT(Rms(Listen(0.3)), 1e-5);
}

struct CueCase {
  const char* object;
  bool buttonSoundedToo;
  const char* heard;  // the tag whose source plays; "" for none
};

class CueTest : public UiSoundTest, public ::testing::WithParamInterface<CueCase> {};

// SetUp has already started the controller with the button's record alone, so the new list needs a
// second Initialize and a few frames for the old sources to go. PauseUI has a record of its own,
// while QuitUI falls back to the plain PageOpen. The cue is played before the click and still
// gives way, so the choice cannot be final within the Play call.
TEST_P(CueTest, APageCueTakesItsOwnRecordOrTheGenericOneAndGivesWayToAButton) {
  controller_->AudioFiles = {record_, Named("PageOpen", {Tone(440, 0.3)}), Named("PageOpen PauseUI", {Tone(550, 0.3)})};
  controller_->Initialize();
  Listen(0.05);
  Random::Seed(42);
  UICues::Play("PageOpen", GetParam().object);
  if (GetParam().buttonSoundedToo) Click(*button_);
  Listen(0.01);
  for (const char* tag : {"PageOpen", "PageOpen PauseUI"})
    EXPECT_EQ(SourceOf(tag).isPlaying(), std::string_view(GetParam().heard) == tag) << tag;
  if (GetParam().buttonSoundedToo) return;
  // If the cue drew nothing, this is the first value after seed 42, the same as after seeding
  // again. The click case has returned by now, since picking a clip may draw.
  const uint64_t next = Random::Bits();
  Random::Seed(42);
  EXPECT_EQ(next, Random::Bits());  // a cue draws nothing
}

INSTANTIATE_TEST_SUITE_P(Cues, CueTest,
                         ::testing::Values(CueCase{"PauseUI", false, "PageOpen PauseUI"}, CueCase{"QuitUI", false, "PageOpen"},
                                           CueCase{"PauseUI", true, ""}));

TEST_F(UiSoundTest, EachEventKindHasItsListenerButThePotentialDrag) {
  for (int kind = 0; kind < kUIEventTypeCount; ++kind) {
    const ListenerType* type = ListenerTypeFor(static_cast<UIEventType>(kind));
    if (kind == static_cast<int>(UIEventType::InitializePotentialDrag)) {
      EXPECT_EQ(type, nullptr);
      continue;
    }
    ASSERT_NE(type, nullptr) << kind;
    GameObject* o = GameObject::Create("Target");
    AudioBase* listener = type->add(*o);
    EXPECT_EQ(listener->Answers(), static_cast<UIEventType>(kind));
    // The add and find of one entry must agree on the listener type, or a listener once added
    // would not be found again.
    EXPECT_EQ(type->find(*o), listener);
  }
}

}  // namespace
}  // namespace korvane::test
