#include "session/game_loader.h"

#include <string>

#include "foundation/tuning_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "session/main_loop.h"

namespace korvane {

void GameLoader::ResetStatics() {
  CurrentConfigIndex = 0;
  CurrentGameConfig = {};
  IsInitialized = false;
}

GameLoader* GameLoader::Create(TuningRecord& record) {
  // Filled before it joins the scene: the choice is made as it wakes.
  GameLoader filled;
  filled.ReadTuning(record);
  return GameObject::Create("GameLoader")->AddComponent<GameLoader>(filled);
}

void GameLoader::Awake() {
  static const bool registered = [] {
    Engine::RegisterStaticReset(&GameLoader::ResetStatics);
    return true;
  }();
  (void)registered;
  if (!IsInitialized) SetGameConfig();
}

void GameLoader::SetGameConfig() {
  int32_t index = Low && Low->CanThisDeviceHandle() ? 1 : 0;
  if (static_cast<size_t>(index) >= GameConfigs.size()) {
    // The data file is checked when it is read; this guards a loader set up in code.
    Log::Error("GameLoader: no record " + std::to_string(index) + " in GameConfigs (" +
               std::to_string(GameConfigs.size()) + " records); the tier is left as it was");
    return;
  }
  CurrentConfigIndex = index;
  CurrentGameConfig = GameConfigs[static_cast<size_t>(index)];
  CurrentGameConfig.Initialize();
  if (MainLoop* loop = MainLoop::Instance()) loop->gameConfig = CurrentGameConfig;
}

void GameLoader::ReadTuning(TuningRecord& record) {
  std::vector<TuningRecord*> records = record.List("GameConfigs");
  if (!records.empty()) {
    GameConfigs.assign(records.size(), GameConfig{});
    for (size_t i = 0; i < records.size(); ++i) GameConfigs[i].ReadTuning(*records[i]);
  }
  if (record.Has("Low")) {
    AndroidGraphicsBucket low;
    low.ReadTuning(record.Sub("Low"));
    Low = low;
  }
  // Exactly the records the choice can reach: one more would never be used, which is
  // likely a designer expecting a tier that does not exist.
  size_t reachable = Low ? 2 : 1;
  if (GameConfigs.size() != reachable)
    record.Fail("GameConfigs", GameConfigs.size(),
                Low ? "2 records (0: devices below Low, 1: devices that meet it)"
                    : "1 record (without Low every device gets record 0)");
}

}  // namespace korvane
