/*
 * Steps a panel through showing and hiding at 60 frames a second and checks its opacity, its
 * input, its active flag and the order of its events. The fixture hands each test an inactive
 * object with 0.2 second fades; a test asks for a change and then runs frames with Seconds, since
 * a fade moves only while the engine does. Event names pile up in one log, so each comparison
 * covers the whole sequence since the test began.
 */
#include "ui/ui_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/tween/tweens.h"
#include "ui/paused_panel.h"

namespace korvane {
namespace {

// A hidden panel whose four events write into one log.
class UIPanelTest : public ::testing::Test {
 protected:
  // The object is switched off before the panel is added, and isActiveOnStart is cleared straight
  // after, so that no opening fade of its own puts entries into the log before the test acts.
  UIPanelTest() {
    Tweens::Attach(engine);
    object->SetActive(false);
    panel = object->AddComponent<UIPanel>();
    panel->isActiveOnStart = false;
    panel->FadeInTime = panel->FadeOutTime = 0.2f;
    panel->canvasGroup().alpha = 0;
    panel->OnReadyToActivate.AddListener([this] { log.push_back("ready to activate"); });
    panel->OnActivate.AddListener([this] { log.push_back("activate"); });
    panel->OnReadyToDeactivate.AddListener([this] { log.push_back("ready to deactivate"); });
    panel->OnDeactivate.AddListener([this] { log.push_back("deactivate"); });
  }
  // Adding 0.5 before the cast rounds to the nearest frame: 0.1 s is 6 frames and 0.25 s is 15,
  // even when the float product falls just short of the whole number.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) engine.Frame(1.0f / 60);
  }
  float Alpha() { return panel->canvasGroup().alpha; }
  bool TakesInput() { return panel->canvasGroup().interactable && panel->canvasGroup().blocksRaycasts; }

  // Members are initialised in the order they are declared, so the engine exists before
  // GameObject::Create runs and before the constructor body attaches the tweens.
  Engine engine;
  GameObject* object = GameObject::Create("Panel");
  UIPanel* panel = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(UIPanelTest, FadesInThenTakesInputAndFadesOutGivingItUpFirst) {
  panel->DisableObjectOnDeactivation = true;
  panel->ActivatePanel();
  EXPECT_TRUE(object->activeSelf());
  EXPECT_TRUE(panel->IsActivating());
  Seconds(0.1f);
  EXPECT_GT(Alpha(), 0.0f);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_FALSE(panel->IsPanelActive);
  EXPECT_EQ(log, Log{"ready to activate"});
  // 6 frames and these 9 make 0.25 s, past the end of the 0.2 s fade.
  Seconds(0.15f);
  EXPECT_EQ(Alpha(), 1.0f);
  EXPECT_TRUE(panel->IsPanelActive);
  EXPECT_TRUE(TakesInput());
  EXPECT_FALSE(panel->IsActivating());
  EXPECT_EQ(log, (Log{"ready to activate", "activate"}));

  panel->DeactivatePanel();
  Seconds(1.0f / 60);
  EXPECT_FALSE(panel->IsPanelActive);
  EXPECT_FALSE(TakesInput());  // as soon as the fade-out starts
  EXPECT_TRUE(object->activeSelf());
  Seconds(0.25f);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(log, (Log{"ready to activate", "activate", "ready to deactivate", "deactivate"}));
}

TEST_F(UIPanelTest, ReversedMidFadeGoesOnFromItsOpacityAndTheKilledFadeFiresNoEnd) {
  panel->ActivatePanel();
  Seconds(0.3f);
  panel->DeactivatePanel();
  Seconds(0.1f);
  const float halfway = Alpha();
  ASSERT_GT(halfway, 0.0f);
  ASSERT_LT(halfway, 1.0f);
  panel->ActivatePanel();
  Seconds(1.0f / 60);
  EXPECT_GE(Alpha(), halfway);  // from where the fade-out stopped, not from 0
  EXPECT_FALSE(TakesInput());    // input comes back only at the end of the fade-in
  Seconds(0.25f);
  EXPECT_TRUE(TakesInput());
  // There is no "deactivate" between the two openings: the fade-out that would have raised it was
  // cut short.
  EXPECT_EQ(log, (Log{"ready to activate", "activate", "ready to deactivate", "ready to activate", "activate"}));
}

TEST_F(UIPanelTest, DeactivatingDuringAFadeInWithdrawsInputAndTheFadeInNeverCompletes) {
  panel->ActivatePanel();
  Seconds(0.1f);
  panel->DeactivatePanel();
  Seconds(0.5f);
  EXPECT_FALSE(TakesInput());
  EXPECT_FALSE(panel->IsPanelActive);
  EXPECT_EQ(log, (Log{"ready to activate", "ready to deactivate", "deactivate"}));
}

TEST_F(UIPanelTest, ToggleDuringAFadeInStartsASecondFadeInAndBothComplete) {
  panel->TogglePanel();
  Seconds(0.1f);
  panel->TogglePanel();  // still not active: a second fade-in
  Seconds(0.5f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "activate"), 2);
  EXPECT_TRUE(panel->IsPanelActive);
  panel->TogglePanel(false);
  Seconds(0.5f);
  EXPECT_FALSE(panel->IsPanelActive);
}

TEST_F(UIPanelTest, APanelActiveOnStartFadesInAtCreation) {
  // isActiveOnStart keeps its default here and nobody calls ActivatePanel, so the fade can come
  // only from the panel's own start.
  GameObject* other = GameObject::Create("Shown");
  auto* shown = other->AddComponent<UIPanel>();
  Seconds(0.3f);
  EXPECT_TRUE(shown->IsPanelActive);
  EXPECT_EQ(shown->canvasGroup().alpha, 1.0f);
}

// With the game's clock stopped no physics step runs: a plain panel waits, a paused one
// fades in the frame's update.
TEST_F(UIPanelTest, OnlyAPausedPanelFadesWhileTheClockIsStopped) {
  GameObject* other = GameObject::Create("Pause");
  other->SetActive(false);
  auto* paused = other->AddComponent<PausedPanel>();
  paused->isActiveOnStart = false;
  Time::SetTimeScale(0);
  panel->ActivatePanel();
  paused->ActivatePanel();
  Seconds(0.5f);
  EXPECT_TRUE(paused->IsPanelActive);
  EXPECT_FALSE(panel->IsPanelActive);
  // The time scale is static and outlives the test, so it has to go back to 1. The waiting fade
  // then runs without a second ActivatePanel.
  Time::SetTimeScale(1);
  Seconds(0.5f);
  EXPECT_TRUE(panel->IsPanelActive);
}

}  // namespace
}  // namespace korvane
