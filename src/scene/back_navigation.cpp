/*
 * Turns one back press into one step. Back() checks from the most urgent layer down and returns at
 * the first that takes the press, so the order of its checks decides what closes first. Pause()
 * and Resume() keep paused_, the global time scale and the pause panel in step.
 */
#include "scene/back_navigation.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "scene/house_video.h"
#include "session/main_loop.h"
#include "session/options_ui.h"

namespace korvane {

bool IsOpen(const UIPanel* panel) {
  // A panel still on its way in counts, so a quick second press closes it instead of reaching the
  // layer below.
  return panel && panel->gameObject()->activeInHierarchy() && (panel->IsPanelActive || panel->IsActivating());
}

void BackNavigation::OnDestroy() {
  if (paused_) Time::SetTimeScale(1);  // a scene left while paused does not stay frozen
  ReleaseInstance(this);
}

void BackNavigation::Pause() {
  UIPanel* panel = pausePanel.Get();
  // A repeated call or a missing panel changes nothing, so time keeps its scale.
  if (paused_ || !panel) return;
  paused_ = true;
  Time::SetTimeScale(0);
  panel->ActivatePanel();
}

void BackNavigation::Resume() {
  if (!paused_) return;
  paused_ = false;
  Time::SetTimeScale(1);
  if (UIPanel* panel = pausePanel.Get()) panel->DeactivatePanel();
}

void BackNavigation::Back() {
  if (HouseVideo::CloseIfPlaying()) return;
  if (UIPanel* quit = quitPanel.Get(); IsOpen(quit)) {
    quit->DeactivatePanel();
    return;
  }
  // Tests the flag, not the panel: closing the panel alone would leave time at 0.
  if (paused_) {
    Resume();
    return;
  }
  for (UIPanel* panel : {consentPanel.Get(), minerPanel.Get()})
    if (IsOpen(panel)) {
      panel->DeactivatePanel();
      return;
    }
  MainLoop* loop = MainLoop::Instance();
  if (!loop) return;
  // The options page and the pages it opens, the last opened first.
  if (OptionsUI* options = loop->OptionsPage.Get()) {
    if (SignInView* signIn = options->signInView.Get(); IsOpen(signIn)) {
      signIn->Cancel();
      return;
    }
    if (LeaderboardView* board = options->leaderboardView.Get(); IsOpen(board)) {
      board->DeactivatePanel();
      return;
    }
  }
  // A menu page goes back to the menu, as its own back control does.
  if (loop->IsShopManagerOpen() || loop->inOptions) {
    loop->closeCurrentPage();
    return;
  }
  switch (loop->GetGameState()) {
    case GameState::Playing: Pause(); break;
    case GameState::GameOver: loop->ContinueGame(); break;
    case GameState::Menu:
      if (UIPanel* quit = quitPanel.Get()) quit->ActivatePanel();
      break;
  }
}

}  // namespace korvane
