// The small widgets: a blinking text, the full-screen tap catcher, the particle clean-up and
// the data-protection notice.
#include <gtest/gtest.h>

#include <cmath>

#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/particle_system.h"
#include "platform/services/browser.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui/blink_text.h"
#include "ui/leaderboard_view.h"
#include "ui/gdpr_pop_up_ui.h"
#include "ui/tap_down_button.h"
#include "ui/ui_particule_vfx.h"

namespace korvane {
namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  WidgetsTest() {
    AppInfo::SetScreenSize(1080, 1920);
    Tweens::Attach(engine);
    Input::Attach(engine);
    EventSystem::Attach(engine);
  }
  // Steps the engine by a fixed 1/60 s, so 60 frames are one second of game time however fast the
  // test runs.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  Engine engine;
};

// The samples fall at frames 1, 60 and 90: almost clear, opaque after one second, and half faded
// again half a second later.
TEST_F(WidgetsTest, ABlinkingTextGoesFromClearToOpaqueInAboutASecondAndBack) {
  GameObject* o = GameObject::Create("Blink");
  Text* text = o->AddComponent<Text>();
  o->AddComponent<BlinkText>();
  Frames(1);
  EXPECT_LT(text->color.a, 0.05f);
  Frames(59);
  EXPECT_NEAR(text->color.a, 1.0f, 0.04f);
  Frames(30);
  EXPECT_NEAR(text->color.a, 0.5f, 0.05f);
  text->SetEnabled(false);  // a disabled text stays as it is
  const float held = text->color.a;
  Frames(10);
  EXPECT_EQ(text->color.a, held);
}

// The first case presses the middle of the 1080 by 1920 screen, where the button's image takes the
// tap; the second presses (100, 100), which the 300-unit button does not cover.
TEST_F(WidgetsTest, ATapRaisesTapDownOnlyWhenItLandsOnNoUIElement) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = GameObject::Create("Button");
  button->transform().SetParent(&canvas->transform(), false);
  button->AddComponent<RectTransform>()->sizeDelta = {300, 300};
  button->AddComponent<Image>();
  int taps = 0;
  GameObject::Create("TapDown")->AddComponent<TapDownButton>()->OnTapDown.AddListener([&] { ++taps; });
  struct Case {
    Vector2 at;
    int taps;
  };
  const Case cases[] = {{{540, 960}, 0}, {{100, 100}, 1}};
  for (const Case& c : cases) {
    taps = 0;
    Input::SetPointer(true, c.at.x, c.at.y);
    Frames(1);
    Input::SetPointer(false, c.at.x, c.at.y);
    Frames(3);  // only the press counts, once
    EXPECT_EQ(taps, c.taps) << c.at.x << ", " << c.at.y;
  }
}

// Emission of 0.2 s plus a lifetime of 0.3 s ends at about 0.5 s, or 30 frames. The object must
// therefore still exist after 10 frames and be gone after 70.
TEST_F(WidgetsTest, AFinishedParticleEffectTakesItsObjectAway) {
  GameObject* o = GameObject::Create("Burst");
  auto* effect = o->AddComponent<ParticleSystem>();
  effect->main.duration = 0.2f;
  effect->main.startLifetime = MinMaxFloat{0.3f};
  o->AddComponent<UIParticuleVFX>()->particleSystemComponent = effect;
  // The Ref turns false once the object is destroyed; the raw pointer could not be tested after
  // that.
  Ref<GameObject> burst = o;
  Frames(10);
  ASSERT_TRUE(burst);
  Frames(60);
  EXPECT_FALSE(burst);
}

// Player data and WasActive are static and outlive a test, so the constructor sets them before any
// pop-up exists and the destructor puts them back for the tests that follow.
class ConsentTest : public WidgetsTest {
 protected:
  ConsentTest() {
    PlayerDataManager::playerData.emplace();
    GDPRPopUpUI::WasActive = true;
  }
  ~ConsentTest() override {
    PlayerDataManager::playerData.reset();
    GDPRPopUpUI::WasActive = false;
  }
};

TEST_F(ConsentTest, OpensWhenAskedAndAcceptingStoresTheConsentAndClosesIt) {
  GameObject* o = GameObject::Create("Consent");
  auto* popUp = o->AddComponent<GDPRPopUpUI>();
  popUp->isActiveOnStart = false;  // WasActive overrides the panel's own setting
  EXPECT_EQ(GDPRPopUpUI::Instance(), popUp);
  // Half a second of frames lets the panel open before its state is read; the same wait follows
  // the consent, for closing.
  Frames(30);
  EXPECT_TRUE(popUp->IsPanelActive);
  popUp->OnRecieveGDPRConsent();
  Frames(30);
  EXPECT_FALSE(popUp->IsPanelActive);
  EXPECT_FALSE(GDPRPopUpUI::WasActive);
  EXPECT_TRUE(PlayerDataManager::playerData->HasPlayerGivenGDPRConsent);
}

// The accepted address is recorded even though no window can show it. The refused ones cover other
// schemes, an https address without a host and an empty text, and the final check shows that none
// of them replaced the recorded address.
TEST_F(ConsentTest, ThePolicyLinkOpensOnlyAWebAddress) {
  auto* popUp = GameObject::Create("Consent")->AddComponent<GDPRPopUpUI>();
  popUp->PrivacyPolicyLink = "https://example.org/privacy";
  popUp->OnClickPrivacyPolicyLink();  // no window: logged
  EXPECT_EQ(Browser::LastUrl(), "https://example.org/privacy");
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https://", "", "ftp://x"})
    EXPECT_FALSE(Browser::OpenUrl(refused)) << refused;
  EXPECT_EQ(Browser::LastUrl(), "https://example.org/privacy");
}

// A long name ends in an ellipsis at the row's length, cut between whole characters.
TEST(LeaderboardNames, LongNamesEndInAnEllipsisBetweenWholeCharacters) {
  // The limit counts characters, not bytes, and includes the ellipsis: a limit of 16 leaves 15
  // letters and the ellipsis, while a name of exactly 16 stays whole. The accented name has 6
  // characters in 10 bytes, and a limit of 4 keeps three of them. A limit of 0 gives an empty text
  // without an ellipsis.
  struct Case {
    const char* name;
    size_t characters;
    const char* shown;
  };
  const Case cases[] = {
      {"Ada", 16, "Ada"},
      {"Bartholomew Featherstone", 16, "Bartholomew Fea\u2026"},
      {"exactly sixteen!", 16, "exactly sixteen!"},
      {"seventeen letters", 16, "seventeen lette\u2026"},
      {"Zo\u00eb\u00eb\u00eb\u00eb", 4, "Zo\u00eb\u2026"},  // two-byte letters are never split
      {"", 16, ""},
      {"anything", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LeaderboardView::Shortened(c.name, c.characters), c.shown) << c.name;
}

}  // namespace
}  // namespace korvane
