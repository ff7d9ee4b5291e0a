#include "persistence/player_data_manager.h"

#include <exception>

#include "persistence/save_slots.h"
#include "persistence/utilities.h"
#include "platform/core/log.h"

namespace korvane {
namespace {
constexpr const char* kKey = "PlayerData";
}  // namespace

void PlayerDataManager::Awake() {
  // The flag is static, so a second instance's Awake does not read the file over changes made in
  // memory.
  if (!isLoaded) LoadPlayerData();
  GenericSingleton::Awake();
}

void PlayerDataManager::OnApplicationQuit() { FlushSaves(); }

void PlayerDataManager::LoadPlayerData() {
  // The local static registers the reset once, however often a load runs.
  static const bool registered = (Engine::RegisterStaticReset(&PlayerDataManager::ResetStatics), true);
  (void)registered;
  std::optional<KorvanePlayerData> profile = LoadStored(true).profile;
  if (!profile) {
    profile.emplace();
    profile->DateOfInstall = profile->LastSessionTime = DateTime::Now();
  }
  playerData = std::move(profile);
  SavePlayerData();
  // A start that moved a damaged file aside has the profile it plays with on disk before play.
  FlushSaves();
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
  // The accept callback may have filled the profile although the load returned no data; clearing
  // it keeps the two in agreement.
  if (!stored.report.data) stored.profile.reset();
  return stored;
}

void PlayerDataManager::SavePlayerData() {
  if (!playerData) return;
  try {
    playerData->WriteTo(message_);
    Utilities::Save(message_, kKey);
    // Success clears the remembered error, so the same failure is logged again if it returns
    // later.
    Report({});
  } catch (const std::exception& e) {
    Report(e.what());
  }
}

void PlayerDataManager::FlushSaves() {
  try {
    Utilities::FlushSaves();
  } catch (const std::exception& e) {
    Report(e.what());
  }
}

void PlayerDataManager::Report(const std::string& failure) {
  if (!failure.empty()) {
    if (!failing_) Log::Error("cannot save the player profile: " + failure);
    failing_ = true;
  } else if (failing_ && LastSaveWritten()) {
    // Only a write that is done tells: a save handed to the writer has not reached the disk yet.
    Log::Info("the player profile is saved again");
    failing_ = false;
  }
}

void PlayerDataManager::ResetStatics() {
  playerData.reset();
  isLoaded = false;
  failing_ = false;
}

}  // namespace korvane
