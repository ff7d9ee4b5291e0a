// The scene's sound, built with the loopback open: the music plays on its layer after its
// fade-in, the profile's switch mutes it, and the UI sounds sit on the objects data/ names.
#include <gtest/gtest.h>

#include "audio/audio_base.h"
#include "audio/audio_manager.h"
#include "audio/korvane_audio_controller.h"
#include "persistence/player_data_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "scene/scene_fixture.h"
#include "support/audio_analysis.h"

namespace korvane {
namespace {

// Sets up each case with audio open in loopback, so a test can render the mix into memory and
// measure it instead of listening for it.
class AudioObjectsTest : public SceneFixture {
 protected:
  void SetUp() override {
    // A failed assertion here leaves SetUp before the scene is built, and gtest then skips the
    // test body but still runs TearDown.
    ASSERT_TRUE(Audio::Open(AudioOutput::Loopback));
    parts.level = false;
    Build();
  }
  void TearDown() override { Audio::Close(); }

  // Renders the next stretch of the mix as interleaved stereo, folds it to mono and returns its
  // RMS. The buffer holds two floats a frame, hence the halved count handed to the renderer.
  double Loudness(double seconds) {
    std::vector<float> stereo(2 * static_cast<size_t>(seconds * Audio::kSampleRate));
    Audio::RenderLoopback(stereo, static_cast<int>(stereo.size() / 2));
    return test::Rms(test::Mono(stereo));
  }
  KorvaneAudioController& controller() { return *engine.FindObjectOfType<KorvaneAudioController>(); }
};

TEST_F(AudioObjectsTest, TheMusicFadesInOnItsLayerAndTheProfileMutesIt) {
  AudioSource* music = controller().AudioEvents.at("Music")->Source.Get();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(controller().AudioEvents.at("Music")->AudioLayer, EAudioLayer::Music);
  // 150 frames at 60 a second are 2.5 s.
  Frame(150);  // past the two-second fade-in
  EXPECT_GT(Loudness(1.0), 0.01);
  PlayerDataManager::playerData->AudioLayerToggle[EAudioLayer::Music] = false;
  controller().UpdateAudioSettings();
  // The result is dropped on purpose: the first 0.05 s after the switch stays out of the
  // measurement that follows.
  Loudness(0.05);
  EXPECT_LT(Loudness(0.5), 1e-5);
  // Muting silences the layer without stopping the source.
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioObjectsTest, TheUiSoundsNotesAndEarsAreInPlace) {
  GameObject* tap = nullptr;
  GameObject* again = nullptr;
  // Each loop keeps the last target of its list; an empty list leaves the pointer null, which the
  // assertions below catch.
  for (const Ref<GameObject>& o : controller().AudioFiles[1]->TargetObjects) tap = o.Get();
  for (const Ref<GameObject>& o : controller().AudioFiles[2]->TargetObjects) again = o.Get();
  ASSERT_NE(tap, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(tap->name(), "TapToPlayArea");
  EXPECT_NE(tap->GetComponent<AudioOnPointerDown>(), nullptr);
  EXPECT_NE(again->GetComponent<AudioOnPointerClick>(), nullptr);
  EXPECT_NE(loop().mainCamera->gameObject()->GetComponent<AudioListener>(), nullptr);
  ASSERT_NE(AudioManager::Instance(), nullptr);
  EXPECT_NE(AudioManager::Instance()->gameObject()->GetComponent<Synthesizer>(), nullptr);
}

TEST_F(AudioObjectsTest, TouchingTheStartScreenPlaysTheTapThroughTheUiEvents) {
  AudioSource* tap = controller().AudioFiles[1]->Source.Get();
  ASSERT_NE(tap, nullptr);
  Frame(30);
  EXPECT_FALSE(tap->isPlaying());
  Input::SetPointer(true, 540, 960);
  // The press is only seen once a frame has run.
  Frame();
  EXPECT_TRUE(tap->isPlaying());
  EXPECT_EQ(tap->clip->name(), "tap");
  Input::SetPointer(false, 540, 960);
  Frame();
}

}  // namespace
}  // namespace korvane
