// The scene's sound, built with the loopback open: the music plays on its layer after its
// fade-in, the profile's switch mutes it, and the UI sounds sit on the objects data/ names.
#include <gtest/gtest.h>

#include "audio/audio_base.h"
#include "audio/audio_manager.h"
#include "audio/korvane_audio_controller.h"
#include "audio/music_score.h"
#include "platform/ui/button.h"
#include "ui/on_off_button.h"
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

TEST_F(AudioObjectsTest, TheScoreFadesInOnItsLayerFollowsTheRunAndTheProfileMutesIt) {
  MusicScore* music = engine.FindObjectOfType<MusicScore>();
  ASSERT_NE(music, nullptr);
  ASSERT_NE(music->score, nullptr);
  EXPECT_EQ(music->playlist(), MusicScore::kMenu);
  Frame(150);  // past the two-second fade-in
  EXPECT_GT(Loudness(1.0), 0.01);
  PlayerDataManager::playerData->AudioLayerToggle[EAudioLayer::Music] = false;
  controller().UpdateAudioSettings();  // as the options page does: the opening chord too
  Frame();
  Loudness(0.3);  // the reverb rings out
  EXPECT_LT(Loudness(0.5), 1e-3);
  PlayerDataManager::playerData->AudioLayerToggle[EAudioLayer::Music] = true;
  controller().UpdateAudioSettings();
  Frame();
  EXPECT_GT(Loudness(1.0), 0.01);  // it played on, unheard
  loop().StartGame();
  Frame();
  EXPECT_EQ(music->playlist(), MusicScore::kPlay);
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

// Every button object of the scene (under the roots, inactive pages included).
void Buttons(GameObject& o, std::vector<GameObject*>& out) {
  if (o.GetComponent<Button>()) out.push_back(&o);
  for (GameObject* child : o.transform().children()) Buttons(*child, out);
}

TEST_F(AudioObjectsTest, EveryButtonMakesASound) {
  std::vector<GameObject*> buttons;
  for (GameObject* root : engine.RootObjects()) Buttons(*root, buttons);
  ASSERT_GT(buttons.size(), 20u);
  std::vector<std::string> silent;
  for (GameObject* b : buttons) {
    // A switch says its cue; a shop cell plays its notes; the others carry a listener.
    const bool sounds = b->GetComponent<AudioBase>() || b->GetComponent<OnOffButton>() || b->name() == "Cell";
    if (!sounds) silent.push_back(b->name());
  }
  EXPECT_TRUE(silent.empty()) << "buttons without a sound (add them to a record of data/audio.json): "
                              << ::testing::PrintToString(silent);
}

TEST_F(AudioObjectsTest, TheContinueChimePlaysToItsEndAcrossTheSceneReload) {
  std::shared_ptr<AudioComponent> chime;
  for (const auto& record : controller().AudioFiles)
    if (!record->ClipToPlay.empty() && record->ClipToPlay.front()->name() == "continue") chime = record;
  ASSERT_NE(chime, nullptr);
  Ref<AudioSource> source = chime->Source.Get();
  ASSERT_TRUE(source.Get());
  source.Get()->clip = chime->ClipToPlay.front();
  source.Get()->SetVolume(chime->Volume);
  source.Get()->Play();
  Loudness(0.03);  // 30 ms in, where the reload used to cut it
  loop().ContinueGame();
  Frame(2);  // the reload, and the new scene's first frame
  ASSERT_TRUE(source.Get()) << "the chime's source went with the scene";
  EXPECT_TRUE(source.Get()->isPlaying());
  EXPECT_GT(Loudness(0.4), 0.005);
  Loudness(0.5);
  EXPECT_FALSE(source.Get()->isPlaying());  // and ends at the chime's end
  // The new scene's controller takes the same source up again.
  std::shared_ptr<AudioComponent> again;
  for (const auto& record : controller().AudioFiles)
    if (!record->ClipToPlay.empty() && record->ClipToPlay.front()->name() == "continue") again = record;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Source.Get(), source.Get());
}

}  // namespace
}  // namespace korvane
