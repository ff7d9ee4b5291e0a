#include "persistence/player_data_manager.h"

#include <exception>

#include "persistence/utilities.h"
#include "platform/core/log.h"

namespace korvane {
namespace {
constexpr const char* kKey = "PlayerData";
}  // namespace

void PlayerDataManager::Awake() {
  if (!isLoaded) LoadPlayerData();
  GenericSingleton::Awake();
}

void PlayerDataManager::LoadPlayerData() {
  static const bool registered = (Engine::RegisterStaticReset(&PlayerDataManager::ResetStatics), true);
  (void)registered;
  std::optional<nrbf::Message> stored = Utilities::Load(kKey);
  std::optional<KorvanePlayerData> profile = stored ? KorvanePlayerData::FromMessage(*stored) : std::nullopt;
  if (!profile) {
    profile.emplace();
    profile->DateOfInstall = profile->LastSessionTime = DateTime::Now();
  }
  playerData = std::move(profile);
  SavePlayerData();
  isLoaded = true;
}

void PlayerDataManager::SavePlayerData() {
  if (!playerData) return;
  try {
    playerData->WriteTo(message_);
    Utilities::Save(message_, kKey);
    lastSaveError_.clear();
  } catch (const std::exception& e) {
    if (lastSaveError_ != e.what()) Log::Error(std::string("cannot save the player profile: ") + e.what());
    lastSaveError_ = e.what();
  }
}

void PlayerDataManager::ResetStatics() {
  playerData.reset();
  isLoaded = false;
  lastSaveError_.clear();
}

}  // namespace korvane
