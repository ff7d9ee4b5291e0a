#pragma once
// Picks the device tier at every scene load: record 1 of GameConfigs when the device meets
// the Low threshold, record 0 otherwise. The choice is applied and handed to the session
// controller. The records and the threshold come from data/game_config.json.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "session/android_graphics_bucket.h"
#include "session/game_config.h"

namespace korvane {

class TuningRecord;

class GameLoader : public Component {
  KORVANE_COMPONENT(GameLoader)

 public:
  std::vector<GameConfig> GameConfigs;
  std::optional<AndroidGraphicsBucket> Low;  // none: every device gets record 0

  // Class-wide: the choice survives scene loads until the next loader makes its own.
  static inline int32_t CurrentConfigIndex = 0;
  static inline GameConfig CurrentGameConfig;
  // When set the loader does nothing at creation; the game itself never sets it.
  static inline bool IsInitialized = false;
  static void ResetStatics();

  // Reads the "GameLoader" record of data/game_config.json and puts a loader into the
  // scene, which makes its choice at once. Throws TuningError as ReadTuning does.
  static GameLoader* Create(TuningRecord& record);

  // Choose, apply and hand over to the session controller.
  void SetGameConfig();

  // Reads the "GameLoader" record: the tier records and the threshold. Throws TuningError
  // when a tier the choice can reach has no record.
  void ReadTuning(TuningRecord& record);

 protected:
  void Awake() override;
};

}  // namespace korvane
