// Every screen of the game in every language, drawn offscreen: each text is in the player's
// language and inside its rectangle, however long the language makes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/localized_text.h"
#include "platform/render/renderer.h"
#include "platform/ui/text.h"
#include "scene/back_navigation.h"
#include "scene/house_video.h"
#include "scene/scene_fixture.h"
#include "services/ad_layer.h"
#include "services/scripted_ad_provider.h"
#include "session/revive_button.h"
#include "session/revive_manager.h"
#include "session/score_manager.h"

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
  ~LocalisedScreensTest() override { AdLayer::SetProvider(nullptr); }

  // Draws the screen as it stands: every text inside its rectangle, and `key`, in the
  // language, among them.
  void ExpectScreen(const char* screen, const char* key) {
    SCOPED_TRACE(screen);
    renderer->RenderFrame();
    const std::string wanted = LocalizedText::GetLocalizedText(key);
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

  loop().StartGame();
  Frame(60);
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

  EXPECT_TRUE(LocalizedText::Untranslated().empty())
      << "untranslated, first: \"" << *LocalizedText::Untranslated().begin() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalisedScreensTest,
                         ::testing::Values(EFIGSLanguage::English, EFIGSLanguage::French, EFIGSLanguage::Italian,
                                           EFIGSLanguage::German, EFIGSLanguage::Spanish),
                         [](const auto& param) { return std::string(LanguageName(param.param)); });

}  // namespace
}  // namespace korvane
