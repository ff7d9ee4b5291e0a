#pragma once
// Haptic pulses. This platform has no vibration motor: a pulse is recorded (tests and the headless
// runner read the record) and does nothing else.
#include <cstddef>
#include <vector>

namespace korvane {

// The kinds of pulse the game asks for, 0..7.
enum class HapticKind : int {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  None = 7,
};

namespace Haptics {

// Plays a pulse; None and a switched-off player do nothing, a value outside 0..7 logs an error.
void Play(HapticKind kind);
// The global switch (the player's vibration option). On at start.
void SetEnabled(bool enabled);
bool Enabled();

// The pulses played, oldest first; only the latest kMaxRecorded are kept.
inline constexpr size_t kMaxRecorded = 256;
const std::vector<HapticKind>& Played();
void ClearPlayed();

// Switch on, record empty. Also registered as a static reset.
void Reset();

}  // namespace Haptics
}  // namespace korvane
