/*
 * Looks a layer's switch up in the loaded profile, keeping an absent switch distinct from one that
 * is off.
 */
#include "audio/audio_layers.h"

#include "persistence/player_data_manager.h"

namespace korvane {

std::optional<bool> AudioLayerSwitch(EAudioLayer layer) {
  const auto& data = PlayerDataManager::playerData;
  const bool* on = data ? data->AudioLayerToggle.Find(layer) : nullptr;
  if (!on) return std::nullopt;
  return *on;
}

}  // namespace korvane
