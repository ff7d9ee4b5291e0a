// The first-run tutorial in the scene: it shows at a newcomer's first run, is gone for good
// once played through or skipped, comes back after a run lost before its end, never shows by
// itself to a player who played before it existed, and the options page asks for it again.
#include <gtest/gtest.h>

#include <vector>

#include "persistence/player_data_manager.h"
#include "platform/ui/button.h"
#include "scene/scene_fixture.h"
#include "scene/tutorial_overlay.h"
#include "session/options_ui.h"
#include "session/tutorial_progress.h"

namespace korvane {
namespace {

class TutorialTest : public SceneFixture {
 protected:
  TutorialTest() { parts.level = false; }  // no block ends a run behind the test's back

  // The scene's tutorial; a scene reload builds another.
  TutorialOverlay* Find() {
    std::vector<GameObject*> roots;
    engine.RootObjects(roots);
    for (GameObject* root : roots)
      if (auto* t = root->GetComponentInChildren<TutorialOverlay>(true)) return t;
    return nullptr;
  }
  void BuildScene() {
    Build();
    ASSERT_NE(Find(), nullptr) << "no tutorial in the scene";
  }
  TutorialOverlay& tutorial() { return *Find(); }
  // A run from the menu, and a frame for the hints to come up.
  void StartRun() {
    loop().StartGame();
    Frame();
  }
  // The run ends and the game-over screen's continue brings the menu back.
  void EndRun() {
    loop().StartGameOverScreen();
    Frame(60);
    loop().ContinueGame();
    Frame(5);
  }
  static int Stored() { return Prefs::GetInt(TutorialProgress::Key, -1); }
  static constexpr int kWholeTutorial =
      static_cast<int>(TutorialOverlay::kSteps * TutorialOverlay::kStepSeconds * 60) + 2;
};

TEST_F(TutorialTest, ANewcomerSeesItOnceThroughItsThreeHintsAndNeverAgain) {
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  StartRun();
  ASSERT_TRUE(tutorial().IsShowing());
  EXPECT_EQ(MainLoop::tutorialShown, 1);
  EXPECT_EQ(Stored(), 0) << "due until it is finished";
  for (int step = 0; step < TutorialOverlay::kSteps; ++step) {
    SCOPED_TRACE(step);
    for (int i = 0; i < TutorialOverlay::kSteps; ++i)
      EXPECT_EQ(tutorial().steps[static_cast<size_t>(i)]->activeInHierarchy(), i == step);
    Frame(static_cast<int>(TutorialOverlay::kStepSeconds * 60));
  }
  Frame(2);
  EXPECT_FALSE(tutorial().IsShowing());
  EXPECT_FALSE(tutorial().page->activeSelf());
  EXPECT_EQ(Stored(), 1);
  EndRun();
  StartRun();
  EXPECT_FALSE(tutorial().IsShowing());
  EXPECT_EQ(MainLoop::tutorialShown, 1);
}

// It never stands between the finger and the snake: a drag that starts on its card steers and
// fires, and leaves the hints where they are.
TEST_F(TutorialTest, ADragOnItsCardSteersAndFires) {
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  StartRun();
  ASSERT_TRUE(tutorial().IsShowing());
  const float startX = head().transform().position().x;
  constexpr float kOnTheCard = 300;  // screen pixels from the bottom, above SKIP
  Input::SetPointer(true, 540, kOnTheCard);
  Frame(2);
  for (int i = 1; i <= 20; ++i) {
    Input::SetPointer(true, 540 + 10.0f * static_cast<float>(i), kOnTheCard);
    Frame();
  }
  EXPECT_TRUE(paddle().autoFire);
  EXPECT_GT(head().transform().position().x, startX + 0.5f);
  Input::SetPointer(false, 740, kOnTheCard);
  Frame();
  EXPECT_TRUE(tutorial().IsShowing());
}

TEST_F(TutorialTest, SkipEndsItForGood) {
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  StartRun();
  ASSERT_TRUE(tutorial().IsShowing());
  std::vector<Button*> buttons;
  tutorial().page->GetComponentsInChildren<Button>(buttons);
  ASSERT_EQ(buttons.size(), 1u) << "SKIP is the one thing in it that takes the pointer";
  buttons[0]->onClick.Invoke();
  EXPECT_FALSE(tutorial().IsShowing());
  EXPECT_EQ(Stored(), 1);
  EndRun();
  StartRun();
  EXPECT_FALSE(tutorial().IsShowing());
  EXPECT_EQ(MainLoop::tutorialShown, 1);
}

TEST_F(TutorialTest, ARunLostBeforeItsEndShowsItAgainAtTheNext) {
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  StartRun();
  Frame(60);
  loop().StartGameOverScreen();
  Frame();
  EXPECT_FALSE(tutorial().IsShowing()) << "gone with the run";
  Frame(59);
  loop().ContinueGame();
  Frame(5);
  StartRun();
  EXPECT_TRUE(tutorial().IsShowing());
  EXPECT_EQ(MainLoop::tutorialShown, 2);
  EXPECT_TRUE(tutorial().steps[0]->activeInHierarchy()) << "from its first hint";
}

TEST_F(TutorialTest, APlayerFromBeforeTheTutorialNeverSeesItByItself) {
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  PlayerDataManager::playerData->NumberOfGamesCounter = 12;  // a saved profile, no preference
  StartRun();
  EXPECT_FALSE(tutorial().IsShowing());
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(MainLoop::tutorialShown, 0);
}

TEST_F(TutorialTest, TheOptionsPageAsksForItAgain) {
  Prefs::SetInt(TutorialProgress::Key, 1);
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  Frame(120);
  loop().showOptionPage();
  Frame(30);
  loop().OptionsPage->OnClickReplayTutorial();
  Frame(5);
  EXPECT_EQ(loop().GetGameState(), GameState::Menu) << "the page closes to the menu";
  EXPECT_FALSE(loop().OptionsPage->IsPanelActive);
  StartRun();
  EXPECT_TRUE(tutorial().IsShowing());
  Frame(kWholeTutorial);
  EXPECT_EQ(Stored(), 1);
}

}  // namespace
}  // namespace korvane
