#pragma once
// Holds the player profile of this process: loads it once (or creates a fresh one) when the
// manager is created, and writes it back whenever another part asks. A persistent singleton:
// it survives reloads of the scene, and the copy a reload brings along deletes itself.
#include <optional>
#include <string>

#include "foundation/generic_singleton.h"
#include "persistence/korvane_player_data.h"
#include "persistence/utilities.h"

namespace korvane {

class PlayerDataManager : public GenericSingleton<PlayerDataManager> {
  KORVANE_COMPONENT(PlayerDataManager)

 public:
  // Every part reads and changes the profile in place, then saves when the change must reach
  // the file at once. Absent until the first load.
  static inline std::optional<KorvanePlayerData> playerData;
  static inline bool isLoaded = false;

  bool IsPersistant() const override { return true; }

  // Loads the "PlayerData" save, or starts a fresh profile dated now, and saves it.
  static void LoadPlayerData();
  // The stored profile and how it loaded, read as LoadPlayerData does; without
  // `moveAsideDamaged` it only looks, for tools.
  struct StoredProfile {
    std::optional<KorvanePlayerData> profile;
    Utilities::LoadReport report;
  };
  static StoredProfile LoadStored(bool moveAsideDamaged);
  // Writes the profile under "PlayerData". A failure leaves the profile in memory as it is,
  // for the next save to retry; it is logged once an outage, not at every retry, and the end
  // of the outage once too. In steady play the file
  // work runs on the save writer's thread (persistence/save_writer.h), and its failure is
  // learnt by the next save or by FlushSaves.
  static void SavePlayerData();
  // Returns once the profile's writes are on disk; a failed one is logged as SavePlayerData logs
  // it. Called where the game ends, so that no save is lost.
  static void FlushSaves();

 protected:
  void Awake() override;
  void OnApplicationQuit() override;

 private:
  static void ResetStatics();
  // Logs the first failure of an outage (a full disk fails every save of it, a second apart),
  // and once, at a save after it, that a save was written again.
  static void Report(const std::string& failure);
  static inline bool failing_ = false;
  // The profile's graph, refilled by every save so that a steady save allocates nothing.
  static inline nrbf::Message message_;
};

}  // namespace korvane
