#include "session/player_manager.h"

#include <algorithm>

#include "foundation/saturating.h"
#include "persistence/player_data_manager.h"
#include "session/game_events.h"

namespace korvane {

void PlayerManager::Awake() {
  if (instance.IsMissing()) instance = this;
  PlayerDataManager::Instance();  // loads the profile if nothing has yet
  if (!PlayerDataManager::playerData) return;
  KorvanePlayerData& profile = *PlayerDataManager::playerData;
  if (!profile.shopValues) {
    // The first run: one price level per skin, each starting at its own index.
    profile.shopValues.emplace();
    profile.ItemsNotified.emplace();
    for (int32_t i = 0; i < kShopSize; ++i) profile.shopValues->push_back(i);
    PlayerDataManager::SavePlayerData();
  }
  // The skin in use (currentSkinIndex > 0) is restored by the shop, which owns the skin list.
}

void PlayerManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void PlayerManager::updateMoney(int delta) {
  if (!PlayerDataManager::playerData) return;
  int32_t& money = PlayerDataManager::playerData->money;
  money = std::max(0, SaturatingAdd(money, delta));
  PlayerDataManager::SavePlayerData();
  GameEvents::OnWalletChanged.Fire(money);
}

}  // namespace korvane
