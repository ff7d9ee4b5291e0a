// The pages of the scene "main" driven through the pointer, as a player drives them.
#include "scene/ui_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/canvas_scaler.h"
#include "platform/ui/text.h"
#include "scene/scene_fixture.h"
#include "persistence/player_data_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "session/daily_run.h"
#include "session/revive_manager.h"
#include "session/score_manager.h"
#include "shop/shop_manager.h"

namespace korvane {
namespace {

class UiLayoutTest : public SceneFixture {
 protected:
  UiLayoutTest() { parts.level = false; }  // no block ends a run behind the test's back
  void Press(bool down, float x = 540, float y = 960) { Input::SetPointer(down, x, y); }
  bool Shown(const Ref<GameObject>& page) { return page && page->activeInHierarchy(); }
};

TEST_F(UiLayoutTest, APressOnTheStartScreenStartsOneRunAndAClickOnGameOverContinues) {
  Build();
  ASSERT_TRUE(Shown(loop().StartGameUI));
  EXPECT_FALSE(Shown(loop().InGameUI));
  // Anywhere on the screen, at the press: the same touch then steers.
  Press(true, 200, 1500);
  Frame();
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
  EXPECT_EQ(MainLoop::runsStarted, 1);
  // A second touch while the start screen fades out starts nothing.
  Press(false, 200, 1500);
  Frame();
  Press(true);
  Frame();
  EXPECT_EQ(MainLoop::runsStarted, 1);
  Press(false);
  Frame(40);
  EXPECT_FALSE(Shown(loop().StartGameUI)) << "faded out and hidden";
  EXPECT_TRUE(Shown(loop().InGameUI));
  EXPECT_TRUE(ScoreManager::Instance()->ScoreText->gameObject()->activeInHierarchy());

  // The finger that steered the run is still down when it ends: lifting it continues nothing.
  Press(true);
  Frame();
  loop().StartGameOverScreen();
  Frame(40);
  ASSERT_TRUE(Shown(loop().ContinueGameUI));
  Press(false);
  Frame(2);
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
  // A tap does: the scene reloads into a new controller, in the menu.
  Ref<MainLoop> old = &loop();
  Press(true);
  Frame();
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver) << "the press alone does nothing";
  Press(false);
  Frame(2);
  EXPECT_FALSE(old) << "the scene was reloaded";
  ASSERT_NE(MainLoop::Instance(), nullptr);
  EXPECT_EQ(loop().GetGameState(), GameState::Menu);
  EXPECT_TRUE(Shown(loop().StartGameUI));
}

// The daily challenge's button stands over the tap area: clicking it asks the runner for a fresh
// game in the challenge, and its press starts no run here.
TEST_F(UiLayoutTest, TheDailyChallengeButtonAsksForAFreshGameAndStartsNoRun) {
  Build();
  Frame(120);
  Press(true, 540, 120);
  Frame();
  EXPECT_EQ(loop().GetGameState(), GameState::Menu);
  EXPECT_FALSE(DailyRun::launchRequested) << "a click, not a press";
  Press(false, 540, 120);
  Frame();
  EXPECT_TRUE(DailyRun::launchRequested);
  EXPECT_EQ(loop().GetGameState(), GameState::Menu);
  EXPECT_EQ(MainLoop::runsStarted, 0);
}

// The game-over screen announces a skin the wallet now pays for, until the player has seen it;
// its button opens the skin page.
TEST_F(UiLayoutTest, GameOverAnnouncesANewlyAffordableSkinAndItsBadgeOpensTheShop) {
  Build();
  auto gameOver = [&] {
    loop().StartGame();
    loop().deathPauseSeconds = 0;
    loop().StartGameOverScreen();
    Frame(2);
  };
  gameOver();
  EXPECT_FALSE(Shown(loop().NotificationsGameOverScreen)) << "a fresh wallet pays for nothing";
  EXPECT_EQ(MainLoop::shopBadgesShown, 0);
  loop().ContinueGame();
  Frame(2);

  PlayerDataManager::playerData->money = ShopManager::Instance()->getCost(1);
  gameOver();
  ASSERT_TRUE(Shown(loop().NotificationsGameOverScreen));
  EXPECT_EQ(MainLoop::shopBadgesShown, 1);
  auto* button = loop().NotificationsGameOverScreen->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  button->onClick.Invoke();
  Frame(3);
  EXPECT_TRUE(loop().IsShopManagerOpen());
  const std::vector<int32_t>& seen = *PlayerDataManager::playerData->ItemsNotified;
  EXPECT_NE(std::find(seen.begin(), seen.end(), 1), seen.end()) << "the skin is noted as announced";
  loop().closeCurrentPage();
  Frame(2);

  gameOver();
  EXPECT_FALSE(Shown(loop().NotificationsGameOverScreen)) << "announced once";
  EXPECT_EQ(MainLoop::shopBadgesShown, 1);
}

// Two revive buttons share the row; a lone one stands in its middle.
TEST_F(UiLayoutTest, ALoneReviveButtonIsCentred) {
  Build();
  loop().StartGame();
  loop().deathPauseSeconds = 0;
  loop().StartGameOverScreen();
  Frame(2);
  ReviveManager* revive = ReviveManager::Instance();
  ASSERT_NE(revive, nullptr);
  auto x = [](const Ref<ReviveButton>& b) { return b->gameObject()->GetComponent<RectTransform>()->anchoredPosition.x; };
  ASSERT_TRUE(revive->buyButton->gameObject()->activeSelf());
  ASSERT_TRUE(revive->watchButton->gameObject()->activeSelf());
  EXPECT_LT(x(revive->buyButton), -100);
  EXPECT_GT(x(revive->watchButton), 100);
  revive->watchButton->gameObject()->SetActive(false);  // its offer ran out
  Frame();
  EXPECT_EQ(x(revive->buyButton), 0);
}

TEST_F(UiLayoutTest, TheGameOverScoreCountsUpToTheRunsScore) {
  Build();
  loop().StartGame();
  ScoreManager::Instance()->AddScore(150);
  loop().StartGameOverScreen();
  Frame(static_cast<int>(loop().deathPauseSeconds * 60 + 0.5f));  // the count starts with the screen
  Frame(30);  // half a second: part-way
  const std::string& shown = loop().GameOverScore->text();
  EXPECT_GT(std::stoi(shown), 0);
  EXPECT_LT(std::stoi(shown), 150);
  Frame(120);  // 151 steps of 15 ms
  EXPECT_EQ(loop().GameOverScore->text(), "150");
  EXPECT_EQ(loop().GameOverBestScore->text(), "0") << "this test ends no run: the best is as stored";
}

TEST_F(UiLayoutTest, TheGameOverScreenWaitsForTheDeathsPauseWithTheScoreStillShown) {
  Build();
  loop().StartGame();
  Frame(40);
  ScoreManager::Instance()->AddScore(12);
  loop().StartGameOverScreen();
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver) << "nothing scores during the pause";
  const int pause = static_cast<int>(loop().deathPauseSeconds * 60);
  ASSERT_GT(pause, 2);
  Frame(pause - 2);
  EXPECT_FALSE(Shown(loop().GameOverUI));
  EXPECT_TRUE(ScoreManager::Instance()->ScoreText->gameObject()->activeInHierarchy());
  Frame(4);
  EXPECT_TRUE(Shown(loop().GameOverUI));
  EXPECT_FALSE(ScoreManager::Instance()->ScoreText->gameObject()->activeInHierarchy());
}

TEST_F(UiLayoutTest, WithoutADeathPauseTheGameOverScreenShowsAtOnce) {
  Build();
  loop().StartGame();
  loop().deathPauseSeconds = 0;
  loop().StartGameOverScreen();
  EXPECT_TRUE(Shown(loop().GameOverUI));
}

TEST(CountUpStep, OneUntilTheCountWouldOutlastItsLongestDuration) {
  struct Case {
    int score;
    int step;
  };
  for (Case c : {Case{0, 1}, {150, 1}, {200, 1}, {201, 2}, {1000, 5}, {100000, 500}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(MainLoop::ScoreAnimStep(c.score, 2, 0.01f), c.step);
  }
}

TEST(CanvasScalerSettings, PhonesMatchTheReferenceWidthWiderScreensShowTheUiLarger) {
  CanvasScaler scaler;
  ConfigureCanvasScaler(scaler, 540, 960);
  EXPECT_FLOAT_EQ(scaler.ScaleFactorFor({540, 960}), 0.5f);
  ConfigureCanvasScaler(scaler, 1080, 2400);  // a taller phone: the width still fits
  EXPECT_FLOAT_EQ(scaler.ScaleFactorFor({1080, 2400}), 1);
  ConfigureCanvasScaler(scaler, 1080, 1512);  // exactly 1.4: still a phone
  EXPECT_FLOAT_EQ(scaler.ScaleFactorFor({1080, 1512}), 1);
  ConfigureCanvasScaler(scaler, 1536, 2048);
  EXPECT_EQ(scaler.referenceResolution, Vector2(1024, 2048.0f / 1.5f));
  EXPECT_NEAR(scaler.ScaleFactorFor({1536, 2048}), 1.5f, 1e-5f);
}

}  // namespace
}  // namespace korvane
