/*
 * Builds four panels: the offline reward, the pause, the question before quitting and the data
 * notice. Each takes the same path: PanelPage makes the page and fills in the card, labels and
 * buttons are hung on the card, and FinishPanel adds the controller that is returned. Handlers
 * reach the session or their panel through a Ref, and the navigation through its Instance,
 * checking for null at the click. The reward panel is also stored in the MainLoop; the others are
 * left to the caller.
 */
#include "scene/panel_layout.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "scene/back_navigation.h"
#include "scene/ui_elements.h"
#include "session/main_loop.h"
#include "ui/gdpr_pop_up_ui.h"
#include "ui/paused_panel.h"

namespace korvane {
using namespace ui;

UIPanel* BuildMinerPanel(Transform& root, MainLoop& loop) {
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "MinerUI", {860, 820}, card);
  Label(*card, "Title", "WELCOME BACK", 78, kTop, {0, -110}, {800, 100}, kGold, 5);
  Label(*card, "Note", "your coins kept piling up", 44, kTop, {0, -200}, {800, 60}, Color{1, 1, 1, 0.8f}, 3);
  Picture(*card, "Coin", "IconCoin", kGold, kCentre, {-170, 20}, {170, 170});
  // The session gets the text itself, so it can write the amount without searching the page.
  loop.MinerText = Figure(*card, "MinerText", "0K", 150, kCentre, {90, 20}, {400, 190}, kInk, 8);
  Ref<MainLoop> session = &loop;
  PillButton(*card, "Collect", "COLLECT & PLAY", kGo, kBottom, {0, 130}, {660, 150})->onClick.AddListener([session] {
    if (MainLoop* m = session.Get()) m->closeMinerAndStartGame();
  });
  auto* panel = FinishPanel<UIPanel>(page);
  loop.MinerUI = panel;
  return panel;
}

PausedPanel* BuildPausePanel(Transform& root, MainLoop& loop) {
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "PauseUI", {860, 640}, card);
  Label(*card, "Title", "PAUSED", 96, kTop, {0, -120}, {800, 120}, kInk, 6);
  PillButton(*card, "Resume", "RESUME", kGo, kCentre, {0, -10}, {620, 140})->onClick.AddListener([] {
    if (BackNavigation* back = BackNavigation::Instance()) back->Resume();
  });
  Ref<MainLoop> session = &loop;
  PillButton(*card, "Home", "HOME", kQuiet, kBottom, {0, 110}, {620, 140})->onClick.AddListener([session] {
    // Makes the same call as the Resume button first, so the pause is over before the session goes
    // on. With no navigation present, the session's call still runs.
    if (BackNavigation* back = BackNavigation::Instance()) back->Resume();
    if (MainLoop* m = session.Get()) m->ContinueGame();
  });
  return FinishPanel<PausedPanel>(page);
}

// Needs no MainLoop: staying goes through the navigation's Back, and quitting goes straight to the
// engine.
PausedPanel* BuildQuitPanel(Transform& root) {
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "QuitUI", {860, 600}, card);
  Label(*card, "Title", "QUIT THE GAME?", 80, kTop, {0, -130}, {800, 110}, kInk, 5);
  PillButton(*card, "Stay", "STAY", kGo, kBottom, {-180, 130}, {320, 140})->onClick.AddListener([] {
    if (BackNavigation* back = BackNavigation::Instance()) back->Back();
  });
  PillButton(*card, "Quit", "QUIT", kStop, kBottom, {180, 130}, {320, 140})->onClick.AddListener([] {
    Engine::Current().Quit();
  });
  return FinishPanel<PausedPanel>(page);
}

GDPRPopUpUI* BuildConsentPanel(Transform& root) {
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "GDPRPopUpUI", {860, 760}, card);
  Label(*card, "Title", "YOUR DATA", 84, kTop, {0, -110}, {800, 110}, kGold, 5);
  // Two lines of room: the sentence runs long in some languages.
  Label(*card, "Body", "we keep your progress on this device only", 42, kTop, {0, -250}, {760, 120}, kInk, 3)->wrap = true;
  Button* link = PillButton(*card, "Policy", "PRIVACY POLICY", kQuiet, kCentre, {0, -20}, {620, 120});
  Button* accept = PillButton(*card, "Accept", "I AGREE", kGo, kBottom, {0, 120}, {620, 140});
  auto* panel = FinishPanel<GDPRPopUpUI>(page);
  // The notice stays closed at start unless the caller sets this flag on the returned panel.
  panel->isActiveOnStart = false;
  // Taken once the panel exists; both handlers below share it by copy.
  Ref<GDPRPopUpUI> self = panel;
  link->onClick.AddListener([self] {
    if (GDPRPopUpUI* p = self.Get()) p->OnClickPrivacyPolicyLink();
  });
  accept->onClick.AddListener([self] {
    if (GDPRPopUpUI* p = self.Get()) p->OnRecieveGDPRConsent();
  });
  return panel;
}

}  // namespace korvane
