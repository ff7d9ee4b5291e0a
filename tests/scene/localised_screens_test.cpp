// Every screen of the game in every language, drawn offscreen: each text is in the player's
// language and inside its rectangle, however long the language makes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/localized_text.h"
#include "persistence/player_data_manager.h"
#include "platform/render/renderer.h"
#include "platform/services/dialog.h"
#include "platform/ui/text.h"
#include "scene/back_navigation.h"
#include "scene/house_video.h"
#include "scene/scene_fixture.h"
#include "services/ad_layer.h"
#include "services/game_services.h"
#include "services/local_game_service.h"
#include "services/scripted_ad_provider.h"
#include "session/options_ui.h"
#include "session/revive_button.h"
#include "session/revive_manager.h"
#include "session/score_manager.h"
#include "shop/block_skin.h"
#include "shop/shop_manager.h"
#include "ui/leaderboard_view.h"
#include "ui/sign_in_view.h"

namespace korvane {
namespace {

class LocalisedScreensTest : public SceneFixture, public ::testing::WithParamInterface<EFIGSLanguage> {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;
  LocalisedScreensTest() {
    parts.level = false;  // no block ends the run behind the test's back
    AppInfo::SetScreenSize(kWidth, kHeight);
    LocalizedText::Language = GetParam();
    std::string error;
    renderer = Renderer::CreateOffscreen(kWidth, kHeight, error);
    if (!renderer) ADD_FAILURE() << error;
  }
  ~LocalisedScreensTest() override {
    AdLayer::SetProvider(nullptr);
    GameServices::Reset();  // its file goes with the data directory
  }

  // Draws the screen as it stands: every text inside its rectangle, and `key`, in the
  // language, among them.
  void ExpectScreen(const char* screen, const char* key) { ExpectDrawn(screen, LocalizedText::GetLocalizedText(key)); }
  // The same, for a text the game puts together: `wanted` is drawn, as it stands.
  void ExpectDrawn(const char* screen, const std::string& wanted) {
    SCOPED_TRACE(screen);
    renderer->RenderFrame();
    bool found = false;
    for (const TextPlacement& p : renderer->textPlacements()) {
      found = found || p.text->text() == wanted;
      if (p.rect.width <= 0 || p.rect.height <= 0) continue;  // no rectangle: the snake's count, a block's number
      constexpr float kSlack = 0.01f;
      EXPECT_TRUE(p.box.x >= p.rect.x - kSlack && p.box.xMax() <= p.rect.xMax() + kSlack &&
                  p.box.y >= p.rect.y - kSlack && p.box.yMax() <= p.rect.yMax() + kSlack)
          << "\"" << p.text->text() << "\" (" << p.text->gameObject()->name() << ") is drawn " << p.box.width << " x "
          << p.box.height << " in a rectangle of " << p.rect.width << " x " << p.rect.height;
    }
    EXPECT_TRUE(found) << "\"" << wanted << "\" is drawn";
  }
  static BackNavigation& Back() { return *BackNavigation::Instance(); }
  void Panel(UIPanel* panel, const char* screen, const char* key) {
    panel->ActivatePanel();
    Frame(30);
    ExpectScreen(screen, key);
    panel->DeactivatePanel();
    Frame(30);
  }
  static void ExpectNothingUntranslated() {
    EXPECT_TRUE(LocalizedText::Untranslated().empty())
        << "untranslated, first: \"" << *LocalizedText::Untranslated().begin() << "\"";
  }

  std::unique_ptr<Renderer> renderer;
};

TEST_P(LocalisedScreensTest, EveryTextIsTranslatedAndFitsItsPlace) {
  AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(ScriptedAds::Unavailable, 0.5f));
  Build();
  Frame(180);  // the menu's intro brings the prompt in last
  ExpectScreen("menu", "TAP TO PLAY");
  ExpectScreen("menu", "hold to steer and fire");
  Panel(loop().MinerUI.Get(), "offline reward", "COLLECT & PLAY");
  Panel(Back().consentPanel.Get(), "data-protection notice", "we keep your progress on this device only");
  Panel(Back().quitPanel.Get(), "quit", "QUIT THE GAME?");

  loop().StartGame();  // a first run: the tutorial's hints, one after another
  Frame(60);
  ExpectScreen("tutorial", "HOLD AND DRAG TO STEER");
  ExpectScreen("tutorial", "Your snake fires while you hold");
  ExpectScreen("tutorial", "SKIP");
  Frame(210);
  ExpectScreen("tutorial, second hint", "A BLOCK COSTS ITS NUMBER");
  ExpectScreen("tutorial, second hint", "A block's number is what it costs in balls: go for the lowest");
  Frame(210);
  ExpectScreen("tutorial, third hint", "GRAB BALLS TO GROW");
  ExpectScreen("tutorial, third hint", "Pickups make your snake longer");
  Back().Back();
  Frame(30);
  ExpectScreen("pause", "RESUME");
  Back().Back();
  Frame(30);

  ScoreManager::Instance()->AddScore(12);  // a new best
  loop().StartGameOverScreen();
  Frame(120);
  ExpectScreen("game over", "TAP TO CONTINUE");
  ExpectScreen("game over", "NEW BEST!");
  ExpectScreen("revive offer", "REVIVE");
  ReviveManager::Instance()->watchButton->ReviveClicked();
  Frame(10);
  ExpectScreen("revive offer without a video", "NO VIDEO");

  HouseVideo video;
  ASSERT_TRUE(video.Play(nullptr));
  Frame(90);
  ExpectScreen("house video", "REWARD AT THE END");
  EXPECT_EQ(video.IsPlaying(), true);
  video.End(VideoEnd::Closed);
  ExpectNothingUntranslated();
}

// The options page, the sign-in page and the leaderboard, with a leaderboard kept on this
// machine: the players' names and scores are shown as they stand, the words around them in
// the language.
TEST_P(LocalisedScreensTest, TheOptionPagesAreTranslatedAndFitTheirPlaces) {
  GameServices::Use(std::make_unique<LocalGameService>(dataDir / kLocalLeaderboardFile));
  GameService& service = GameServices::Current();
  Dialog::Reset();
  Build();
  Frame(180);
  loop().showOptionPage();
  Frame(30);
  OptionsUI& options = *loop().OptionsPage.Get();
  ExpectScreen("options", "VIBRATION");
  ExpectScreen("options", "HOW TO PLAY");
  ExpectScreen("options", "ON");
  options.SoundButton->onClick.Invoke();
  Frame();
  ExpectScreen("options with the sound off", "OFF");

  options.OnClickRateUs();
  ASSERT_EQ(Dialog::QuestionsAsked(), 1);
  EXPECT_EQ(Dialog::LastQuestion().message,
            LocalizedText::GetLocalizedText("Do you like {0} ?", AppInfo::ProductName()));
  EXPECT_EQ(Dialog::LastQuestion().yes, LocalizedText::GetLocalizedText("Yes"));
  EXPECT_EQ(Dialog::LastQuestion().no, LocalizedText::GetLocalizedText("No"));

  options.OnClickLeaderboard();  // no name chosen yet on this machine: the sign-in page asks
  GameServices::Finish();
  Frame(30);
  SignInView& signIn = *options.signInView.Get();
  ASSERT_TRUE(signIn.IsPanelActive);
  ExpectScreen("sign-in", "Choose a name for the leaderboard");
  const std::pair<const char*, const char*> refusals[] = {
      {"   ", "choose a name"},
      {"Bartholomew Featherstonehaugh", "the name is longer than 24 characters"},
      {"Ada\u200B", "the name holds a character that cannot be shown"},
  };
  for (const auto& [typed, why] : refusals) {
    signIn.SetName(typed);
    signIn.Submit();
    ExpectScreen("sign-in refusing a name", why);
  }
  // The local service does not fail a sign-in by itself: the page is given its failure
  // message as the sign-in would give it.
  signIn.ShowMessage(LocalizedText::GetLocalizedText("Could not sign in. Try again later."));
  ExpectScreen("sign-in failed", "Could not sign in. Try again later.");
  signIn.SetName("Ada");
  signIn.Submit();
  ExpectScreen("signing in", "Signing in...");
  GameServices::Finish();  // the sign-in, then the leaderboard it opens
  GameServices::Finish();
  Frame(30);
  LeaderboardView& board = *options.leaderboardView.Get();
  ASSERT_TRUE(board.IsPanelActive);
  ExpectScreen("empty leaderboard", "No scores yet");
  ExpectScreen("empty leaderboard", "ON THIS DEVICE");
  ExpectDrawn("empty leaderboard", "Ada  " + LocalizedText::GetLocalizedText("no score yet"));
  board.DeactivatePanel();
  Frame(30);

  const std::pair<const char*, int64_t> players[] = {
      {"Zoë", 48210}, {"Bartholomew Featherstone", 12000}, {"Kai", 960}, {"Ada", 7300}};
  for (const auto& [name, score] : players) {
    service.SignIn(name, {});
    GameServices::Finish();
    service.SubmitScore(loop().LeaderBoardID, score, 0, {});
    GameServices::Finish();
  }
  options.OnClickLeaderboard();  // signed in as Ada
  GameServices::Finish();
  Frame(30);
  ASSERT_TRUE(board.IsPanelActive);
  EXPECT_EQ(board.RowsShown(), 4);
  ExpectDrawn("leaderboard", LeaderboardView::Shortened("Bartholomew Featherstone", board.nameCharacters));
  ExpectDrawn("leaderboard", "Ada  #3  " + LocalizedText::GetLocalizedText("best") + " " +
                                 ScoreManager::FullFormat(7300));
  ExpectScreen("leaderboard", "BACK");
  ExpectNothingUntranslated();
}

// The menu's badge for a skin the wallet now pays for, and the skin page: its cells show
// costs and videos left as figures, its title and button in the language.
TEST_P(LocalisedScreensTest, TheSkinPageAndItsBadgeAreTranslatedAndFit) {
  Build();
  Frame(180);
  PlayerDataManager::playerData->money = ShopManager::Instance()->getCost(1);
  loop().programNotificationAnim();
  Frame(60);
  ExpectScreen("menu with a new skin", "NEW");
  loop().showSkinPage();
  Frame(30);
  ExpectScreen("skin page", "SKINS");
  ExpectScreen("skin page", "BACK");
  std::vector<BlockSkin*> cells;
  loop().pageSkins->GetComponentsInChildren<BlockSkin>(cells);
  const BlockSkin* locked = nullptr;
  for (const BlockSkin* c : cells)
    if (!locked && !c->isUnlocked && !c->valueTextComponent->text().empty()) locked = c;
  ASSERT_NE(locked, nullptr);
  ExpectDrawn("skin page", locked->valueTextComponent->text());  // a cost, as it stands
  ExpectNothingUntranslated();
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalisedScreensTest,
                         ::testing::Values(EFIGSLanguage::English, EFIGSLanguage::French, EFIGSLanguage::Italian,
                                           EFIGSLanguage::German, EFIGSLanguage::Spanish),
                         [](const auto& param) { return std::string(LanguageName(param.param)); });

}  // namespace
}  // namespace korvane
