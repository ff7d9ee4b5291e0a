#pragma once
// The two audio layers the player switches on and off. The profile keys its switches by them,
// so the type lives here, below the audio code that plays them.
#include <cstdint>

namespace korvane {

enum class EAudioLayer : int32_t { Sound = 0, Music = 1 };

}  // namespace korvane
