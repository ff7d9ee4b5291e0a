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
  std::optional<KorvanePlayerData> profile = LoadStored(true).profile;
  if (!profile) {
    profile.emplace();
    profile->DateOfInstall = profile->LastSessionTime = DateTime::Now();
  }
  playerData = std::move(profile);
  SavePlayerData();
  isLoaded = true;
}

PlayerDataManager::StoredProfile PlayerDataManager::LoadStored(bool moveAsideDamaged) {
  StoredProfile stored;
  Utilities::LoadOptions options;
  options.moveAsideDamaged = moveAsideDamaged;
  // A message that is no profile is a damaged file: moved aside, and the last good copy tried.
  options.accept = [&stored](const nrbf::Message& m, std::string* why) {
    stored.profile = KorvanePlayerData::FromMessage(m, why);
    return stored.profile.has_value();
  };
  stored.report = Utilities::LoadWithReport(kKey, {}, {}, options);
  if (!stored.report.data) stored.profile.reset();
  return stored;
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
