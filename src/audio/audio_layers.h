#pragma once
// The player's switches for the audio layers, read from the profile.
#include <optional>

#include "persistence/audio_layer.h"

namespace korvane {

// The profile's switch for the layer; none without a profile or without that switch.
std::optional<bool> AudioLayerSwitch(EAudioLayer layer);

}  // namespace korvane
