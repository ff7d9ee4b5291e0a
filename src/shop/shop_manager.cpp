#include "shop/shop_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/tuning_file.h"
#include "persistence/player_data_manager.h"
#include "platform/core/engine.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "session/game_events.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "shop/ball_demo.h"
#include "shop/block_skin.h"
#include "shop/skin.h"
#include "ui/notification_shake.h"

namespace korvane {
namespace {

constexpr Color kFundOrange{1, 0.59607846f, 0, 1};
// When every skin is unlocked the badge's question is asked of this level.
constexpr int32_t kLevelAfterLastSkin = 50;

KorvanePlayerData* Profile() {
  auto& profile = PlayerDataManager::playerData;
  return profile ? &*profile : nullptr;
}

void SaveProfile() {
  if (PlayerDataManager::playerData) PlayerDataManager::SavePlayerData();
}

// nPrice + priceFactor × previous in single precision, the product rounded to float before
// the addition, then rounded half to even; a price past the 32-bit range stays at its top.
int32_t NextPrice(int32_t previous, float priceFactor, int32_t nPrice) {
  const float product = priceFactor * static_cast<float>(previous);
  const float a = static_cast<float>(nPrice) + product;
  const float rounded = std::nearbyint(a);
  if (!(rounded < 2147483647.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

}  // namespace

void ShopManager::ReadTuning(TuningRecord& record) {
  // Prices grow level by level; a factor below 1 would make later skins cheaper.
  record.Read("firstPrice", firstPrice, Range{0, 100000000})
      .Read("priceFactor", priceFactor, Range{1.f, 3.f})
      .Read("nPrice", nPrice, Range{0, 100000000});
}

void ShopManager::ResetStatics() {
  BlockSkin::LastTap.Reset();
  NotificationShake::shownForIndex = -1;
}

void ShopManager::Awake() {
  static const bool registered = (Engine::RegisterStaticReset(&ShopManager::ResetStatics), true);
  (void)registered;
  if (instance && instance.Get() != this) return;  // another shop is live: this one stays idle
  instance = this;
  calculatePrices();
  BlockSkin::LastTap.Reset();
  // The skin in use, as the profile remembers it (0 is the plain look unless chosen).
  if (const KorvanePlayerData* profile = Profile()) {
    const int32_t i = profile->currentSkinIndex;
    if (i > 0 && static_cast<size_t>(i) < skins.size()) MainLoop::currentSkin = skins[static_cast<size_t>(i)];
  }
}

void ShopManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void ShopManager::calculatePrices() {
  const size_t n = skins.size();
  prices.assign(n + 5, 0);
  prices[1] = firstPrice;
  for (size_t k = 2; k < prices.size(); ++k) prices[k] = NextPrice(prices[k - 1], priceFactor, nPrice);
}

int32_t ShopManager::getCost(int32_t level) const {
  if (level < 0 || prices.empty()) return 0;
  if (static_cast<size_t>(level) < prices.size()) return prices[static_cast<size_t>(level)];
  // Past the table the formula carries on. A profile may hold any level, so stop once the
  // price no longer moves (it saturates, or the factor and step leave it where it is).
  int32_t price = prices.back();
  if (priceFactor == 1.0f) {  // a plain step: no need to walk there
    const int64_t steps = static_cast<int64_t>(level) - static_cast<int64_t>(prices.size() - 1);
    return static_cast<int32_t>(
        std::min<int64_t>(price + steps * nPrice, std::numeric_limits<int32_t>::max()));
  }
  for (size_t k = prices.size(); k <= static_cast<size_t>(level); ++k) {
    const int32_t next = NextPrice(price, priceFactor, nPrice);
    if (next == price) break;
    price = next;
  }
  return price;
}

int32_t ShopManager::getStoredValue(int32_t index) const {
  if (const MainLoop* loop = MainLoop::Instance(); loop && loop->gameConfig.unlockAllShop) return 0;
  const KorvanePlayerData* profile = Profile();
  if (!profile || !profile->shopValues || index < 0 || static_cast<size_t>(index) >= profile->shopValues->size())
    return index;
  return (*profile->shopValues)[static_cast<size_t>(index)];
}

void ShopManager::setStoredValue(int32_t index, int32_t level) {
  KorvanePlayerData* profile = Profile();
  if (profile && profile->shopValues && index >= 0 && static_cast<size_t>(index) < profile->shopValues->size())
    (*profile->shopValues)[static_cast<size_t>(index)] = level;
  SaveProfile();
}

void ShopManager::selectThisSkin(BlockSkin& cell) {
  if (selectedSkin.Get() == &cell) return;
  if (BlockSkin* previous = selectedSkin.Get()) previous->updateSelect(false);
  selectedSkin = &cell;
  cell.updateSelect(true);
  if (MainLoop* loop = MainLoop::Instance()) loop->programSelectionHapticImpactThisFrame();
  cell.playUnlockSound();
  MainLoop::currentSkin = cell.skin;
  SaveProfile();
  if (MainLoop::currentSkin)
    if (BallDemo* demo = walletBallDemo.Get()) MainLoop::currentSkin->applySkinToWallet(*demo);
  GameEvents::OnSkinChanged.Fire(cell.index);
}

ShopManager::Candidate ShopManager::NextLocked() {
  const KorvanePlayerData* profile = Profile();
  if (!profile || !profile->shopValues) return {1, 1};  // every skin still at its first level
  const std::vector<int32_t>& levels = *profile->shopValues;
  for (size_t i = 1; i < levels.size(); ++i)
    if (levels[i] > 0) return {static_cast<int32_t>(i), levels[i]};
  return {static_cast<int32_t>(levels.size()), kLevelAfterLastSkin};
}

bool ShopManager::newItemPurchasable() const {
  const KorvanePlayerData* profile = Profile();
  return profile && profile->money >= getCost(NextLocked().level);
}

bool ShopManager::newItemPurchasableNotNotifiedYet() const {
  NotificationShake::shownForIndex = -1;
  KorvanePlayerData* profile = Profile();
  if (!profile) return false;
  const Candidate next = NextLocked();
  if (!profile->ItemsNotified) profile->ItemsNotified.emplace();
  const std::vector<int32_t>& seen = *profile->ItemsNotified;
  if (profile->money < getCost(next.level) || std::find(seen.begin(), seen.end(), next.index) != seen.end())
    return false;
  NotificationShake::shownForIndex = next.index;
  return true;
}

void ShopManager::updateWalletMoneyDisplayed() {
  const KorvanePlayerData* profile = Profile();
  if (Text* text = walletMoney.Get())
    text->SetText(ScoreManager::FullFormat(profile ? profile->money : 0));
  if (MainLoop::currentSkin)
    if (BallDemo* demo = walletBallDemo.Get()) MainLoop::currentSkin->applySkinToWallet(*demo);
}

void ShopManager::playNotEnoughFundAnim(BlockSkin* cell) {
  if (Text* text = walletMoney.Get()) {
    Ref<Text> wallet = text;
    Tweens::Field(*text, text->color, kFundOrange, 0.3f).OnComplete([wallet] {
      if (Text* t = wallet.Get()) Tweens::Field(*t, t->color, Color::White(), 1);
    });
    Transform& t = text->transform();
    Tweens::Kill(fundWalletTag);
    Tweens::KillTarget(t);
    // A shake cut short by the next one starts again from the resting place: no drift. The
    // rest is remembered with a flag: (0, 0, 0) is a resting place like any other.
    if (!fundWalletPositionKnown) {
      fundWalletPosition = t.localPosition();
      fundWalletPositionKnown = true;
    } else {
      t.SetLocalPosition(fundWalletPosition);
    }
    Tweens::ShakeLocalPosition(t, 1, {-30, 0, 0}, 50, 0, true).SetId(fundWalletTag);
  }
  if (!cell) return;
  Transform& c = cell->transform();
  Tweens::Kill(fundBlockTag);
  Tweens::KillTarget(c);
  c.SetLocalRotation(Quaternion::Identity());
  Ref<BlockSkin> shaken = cell;
  Tweens::ShakeLocalRotation(c, 1, {0, 0, 10}, 10, 90, true).SetId(fundBlockTag).OnComplete([shaken] {
    if (BlockSkin* b = shaken.Get()) b->transform().SetLocalRotation(Quaternion::Identity());
  });
}

void ShopManager::RewardedVideoComplete() {
  BlockSkin* cell = BlockSkin::LastTap.Get();
  if (!cell || !cell->skin) return;
  cell->skin->RewardedVideoPrice -= 1;
  cell->UpdateRewardedVideoPrice();
  const int32_t left = cell->skin->RewardedVideoPrice;
  if (KorvanePlayerData* profile = Profile()) profile->RewardedVideosLeft[std::to_string(cell->index)] = left;
  if (left <= 0) {
    setStoredValue(cell->index, 0);
    cell->unlockNow(true);
  }
  SaveProfile();
}

}  // namespace korvane
