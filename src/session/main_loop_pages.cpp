// The menu pages of the session controller: the skin page, the options page, leaving them,
// the badge that tells a new skin is affordable, and the banner area.
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "session/score_manager.h"
#include "session/session_links.h"

namespace korvane {
namespace {

void Show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.Get()) o->SetActive(shown);
}

// Back to a running world before the scene goes: the next scene's movers and generator start
// from the class-wide values this leaves.
void ResumeWorld() {
  if (SessionLinks::setMoversPaused) SessionLinks::setMoversPaused(false);
  if (SessionLinks::holdRecycling) SessionLinks::holdRecycling(false);
}

}  // namespace

void MainLoop::showPage() {
  if (UIPanel* miner = MinerUI.Get(); miner && miner->IsPanelActive) miner->DeactivatePanel();
  if (SessionLinks::setMoversPaused) SessionLinks::setMoversPaused(true);
  if (SessionLinks::stopAutoFire) SessionLinks::stopAutoFire();
  fadeCanvas(StartGameUI.Get(), 1, 0, pageAnimDuration);
  fadeCanvas(GameCanevas.Get(), 1, 0, pageAnimDuration);
  Show(pageBackground, true);
  fadeCanvas(pageBackground.Get(), 0, 1, pageAnimDuration);
  if (ScoreManager* score = ScoreManager::Instance()) score->showScore(false);
}

void MainLoop::showSkinPage() {
  LoadShopOnOpen = false;
  Tweens::Kill("NotificationsAnim");
  if (SessionLinks::holdRecycling) SessionLinks::holdRecycling(true);
  showPage();
  inOptions = false;
  Show(pageSkins, true);
  if (SessionLinks::updateShopWallet) SessionLinks::updateShopWallet();
  fadeCanvas(pageSkins.Get(), 0, 1, pageAnimDuration);
}

void MainLoop::showOptionPage() {
  showPage();
  inOptions = true;
  if (OptionsUI* options = OptionsPage.Get()) {
    options->FadeInTime = options->FadeOutTime = pageAnimDuration;
    options->ActivatePanel();
  }
  playPageConfetti();
}

void MainLoop::closeCurrentPage() {
  ResumeWorld();
  inOptions = false;
  backFromPage = true;
  Engine::Current().LoadScene("main");
  Haptics::Play(HapticKind::Selection);
  stopConfetti();
}

void MainLoop::openDirectToShop() {
  LoadShopOnOpen = true;
  if (SessionLinks::stopAutoFire) SessionLinks::stopAutoFire();
  ResumeWorld();
  inOptions = false;
  Engine::Current().LoadScene("main");
  Haptics::Play(HapticKind::Selection);
  stopConfetti();
}

bool MainLoop::IsShopManagerOpen() const {
  const GameObject* page = pageSkins.Get();
  return page && page->activeInHierarchy();
}

void MainLoop::programNotificationAnim() {
  if (!SessionLinks::newItemPurchasable || !SessionLinks::newItemPurchasable()) return;
  GameObject* badge = Notifications.Get();
  if (!badge) return;
  Transform& t = badge->transform();
  t.SetLocalScale({0, 0, 0});
  badge->SetActive(true);
  Tweens::Scale(t, 1, 0.3f);
  // The shake is tied to the badge: once the badge is gone the sequence plays on without it.
  Tweens::Sequence()
      .Append(Tweens::ShakeLocalRotation(t, 0.5f, {0, 0, 10}, 10, 90, true))
      .AppendInterval(2)
      .SetLoops(kInfiniteLoops)
      .SetId("NotificationsAnim");
}

void MainLoop::OnBannerShow() {
  Show(AdsPanelDummy, true);
  Show(AdsPanel, true);
  if (OptionsUI* options = OptionsPage.Get(); options && inOptions) options->moveLogoToWithBannerPosition();
}

void MainLoop::OnBannerFail() {
  Show(AdsPanelDummy, false);
  Show(AdsPanel, false);
}

}  // namespace korvane
