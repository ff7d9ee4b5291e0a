/*
 * Decides which of the two revive buttons show and where they stand. Awake hides both when revives
 * are off or a challenge is played, OnEnable hides `Watch` when ads are off, and LateUpdate places
 * what is left. A completed life pack comes back through buyPackCelebration.
 */
#include "session/revive_manager.h"

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "session/daily_run.h"
#include "session/main_loop.h"

namespace korvane {
namespace {

void Show(const Ref<ReviveButton>& button, bool shown) {
  if (ReviveButton* b = button.Get()) b->gameObject()->SetActive(shown);
}

bool Shown(const Ref<ReviveButton>& button) {
  const ReviveButton* b = button.Get();
  return b && b->gameObject()->activeSelf();
}

const GameConfig* Config() {
  const MainLoop* loop = MainLoop::Instance();
  return loop ? &loop->gameConfig : nullptr;
}

}  // namespace

void ReviveManager::Awake() {
  // An instance that fails to register leaves the buttons untouched.
  if (!RegisterInstance(this)) return;
  // A challenge has one life, the same for everyone.
  if (const GameConfig* config = Config(); (config && !config->withRevives) || DailyRun::Playing()) {
    Show(buyButton, false);
    Show(watchButton, false);
  }
}

void ReviveManager::OnEnable() {
  const GameConfig* config = Config();
  if (!config) return;
  if (!config->withAds) Show(watchButton, false);
  if (!config->withRevives || DailyRun::Playing()) return;
  Transform& t = transform();
  Vector3 at = t.localPosition();
  at.x = Shown(buyButton) && Shown(watchButton) ? 5 : 0;
  t.SetLocalPosition(at);
  // Places the buttons now, without waiting for the next late pass.
  LateUpdate();
}

void ReviveManager::LateUpdate() {
  const bool both = Shown(buyButton) && Shown(watchButton);
  // With the default offset a pair stands at -225 and 225; once one is hidden, the next pass moves
  // the other to 0.
  auto place = [&](const Ref<ReviveButton>& button, float side) {
    if (ReviveButton* b = button.Get())
      if (auto* rect = b->gameObject()->GetComponent<RectTransform>()) rect->anchoredPosition.x = both ? side * pairOffset : 0;
  };
  place(buyButton, -1);
  place(watchButton, 1);
}

void ReviveManager::buyPackCelebration() {
  ReviveButton* buy = buyButton.Get();
  if (!buy) return;
  // Runs after the lives were added, so the counter and caption already show the new count.
  buy->updateBuyCounterText();
  buy->playPackAnim();
  buy->gameObject()->SetActive(true);
  // At the button, which the finger pressed before the video.
  if (MainLoop* loop = MainLoop::Instance()) loop->playMegaCelebrationFx(Input::PointerPosition());
}

}  // namespace korvane
