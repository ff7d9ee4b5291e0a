// The back key in the scene, and the house video of the window.
#include "scene/back_navigation.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "scene/house_video.h"
#include "scene/scene_fixture.h"
#include "session/options_ui.h"
#include "snake/ball_movement.h"

namespace korvane {
namespace {

class BackNavigationTest : public SceneFixture {
 protected:
  // The flag has to be set before SetUp calls Build.
  BackNavigationTest() { parts.level = false; }
  void SetUp() override { Build(); }
  BackNavigation& Back() { return *BackNavigation::Instance(); }
  static bool Open(const Ref<UIPanel>& panel) { return IsOpen(panel.Get()); }
};

TEST_F(BackNavigationTest, DuringARunItPausesAndResumes) {
  loop().StartGame();
  Frame(10);
  // The first Back() is the fixture's accessor, the second is the key press itself.
  Back().Back();
  Frame(30);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(Back().pausePanel->IsPanelActive);  // its fade runs with the clock stopped
  const float headY = head().transform().position().y;
  Frame(30);
  // Exact float equality is intended: with the time scale at zero the head must not move at all.
  EXPECT_EQ(head().transform().position().y, headY);
  Back().Back();
  Frame(30);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(Open(Back().pausePanel));
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
}

TEST_F(BackNavigationTest, OnTheMenuItAsksBeforeQuittingAndAgainClosesTheQuestion) {
  Back().Back();
  Frame(30);
  EXPECT_TRUE(Open(Back().quitPanel));
  EXPECT_FALSE(engine.quitting());
  Back().Back();
  Frame(30);
  EXPECT_FALSE(Open(Back().quitPanel));
  EXPECT_FALSE(engine.quitting());
}

TEST_F(BackNavigationTest, AMenuPageGoesBackToTheMenu) {
  // Both pages run in one scene fixture, so the first round has to end on the menu for the second
  // to open its page from there.
  for (bool skins : {true, false}) {
    SCOPED_TRACE(skins ? "skin page" : "options page");
    skins ? loop().showSkinPage() : loop().showOptionPage();
    Frame(30);
    ASSERT_TRUE(skins ? loop().IsShopManagerOpen() : loop().inOptions);
    Back().Back();
    Frame(3);
    // loop() is asked again after the key instead of being held in a reference, because going back
    // to the menu reloads the scene.
    EXPECT_FALSE(loop().IsShopManagerOpen());
    EXPECT_FALSE(loop().inOptions);
    EXPECT_FALSE(Open(Back().quitPanel));
    EXPECT_FALSE(BallMovement::paused);
  }
}

TEST_F(BackNavigationTest, AnOpenPanelClosesFirst) {
  // The list is built once, before the first round, so both panel pointers must stay valid
  // throughout; closing a panel must not replace the scene.
  for (UIPanel* panel : {loop().MinerUI.Get(), Back().consentPanel.Get()}) {
    SCOPED_TRACE(panel->gameObject()->name());
    panel->ActivatePanel();
    Frame(30);
    Back().Back();
    Frame(30);
    EXPECT_FALSE(Open(panel));
    EXPECT_FALSE(Open(Back().quitPanel));
  }
}

TEST_F(BackNavigationTest, TheOptionPagesCloseOneAtATimeTheLastOpenedFirst) {
  // This reference is good only until the scene reloads near the end of the test; after that the
  // page is fetched through loop() again.
  OptionsUI& options = *loop().OptionsPage.Get();
  loop().showOptionPage();
  options.leaderboardView->ActivatePanel();
  options.signInView->Open("name?");
  Frame(30);
  // The list runs in reverse order of opening. The casts give both entries one type, without which
  // the braced list would not compile.
  for (UIPanel* closes : {static_cast<UIPanel*>(options.signInView.Get()), static_cast<UIPanel*>(options.leaderboardView.Get())}) {
    // On the second round this also proves that the first key press closed the sign-in page alone
    // and left the leaderboard open.
    ASSERT_TRUE(IsOpen(closes)) << closes->gameObject()->name();
    Back().Back();
    Frame(30);
    EXPECT_FALSE(IsOpen(closes)) << closes->gameObject()->name();
  }
  ASSERT_TRUE(IsOpen(&options));
  Back().Back();  // the options page itself goes back to the menu, which reloads the scene
  Frame(30);
  EXPECT_FALSE(loop().inOptions);
  EXPECT_FALSE(IsOpen(loop().OptionsPage.Get()));
  EXPECT_FALSE(Open(Back().quitPanel));
}

// The clock stands still while the break plays; its countdown runs in real time.
TEST_F(BackNavigationTest, TheHouseVideoStopsTheGameAndPaysOnlyAtItsEnd) {
  HouseVideo video;
  int completed = 0, closed = 0;
  // Any end other than Completed is counted as closed.
  auto count = [&](VideoEnd end) { ++(end == VideoEnd::Completed ? completed : closed); };
  ASSERT_TRUE(video.Play(count));
  EXPECT_FALSE(video.Play(count));  // one at a time
  Frame(60);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Back().Back();  // the back key closes it early
  // Checked with no frame in between: the key must report the end and restore the clock within the
  // call. A count of exactly one also shows that the refused second Play reported nothing.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(Open(Back().quitPanel));  // the key went to the video alone

  // The same object can play again once its earlier break has ended.
  ASSERT_TRUE(video.Play(count));
  // Stops 30 frames, half a second, short of the full length, where nothing may be paid yet. The
  // next 60 frames carry it half a second past the end, so the test does not hang on the exact
  // frame.
  Frame(60 * HouseVideo::kSeconds - 30);
  EXPECT_EQ(completed, 0);
  Frame(60);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace korvane
