/*
 * Keeps the pulses played in one shared state, built on first use; Play filters what enters the
 * record, and a reset registered during static initialisation restores the defaults.
 */
#include "platform/services/haptics.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

struct State {
  State() { played.reserve(Haptics::kMaxRecorded); }  // a pulse in play never grows the record
  bool enabled = true;
  std::vector<HapticKind> played;
};

State& S() {
  static State s;
  return s;
}

const bool kResetRegistered = [] {
  Engine::RegisterStaticReset(&Haptics::Reset);
  return true;
}();

}  // namespace

void Haptics::Play(HapticKind kind) {
  (void)kResetRegistered;
  int value = static_cast<int>(kind);
  if (value < 0 || value > static_cast<int>(HapticKind::None)) {
    Log::Error("Haptics::Play: " + std::to_string(value) + " is not a haptic kind (0..7)");
    return;
  }
  State& s = S();
  // Tested after the range check, so a bad value is logged even while pulses are switched off.
  if (kind == HapticKind::None || !s.enabled) return;
  // At 256 entries the oldest goes first, so push_back stays within the reserved capacity.
  if (s.played.size() == kMaxRecorded) s.played.erase(s.played.begin());
  s.played.push_back(kind);
}

void Haptics::SetEnabled(bool enabled) { S().enabled = enabled; }
bool Haptics::Enabled() { return S().enabled; }
const std::vector<HapticKind>& Haptics::Played() { return S().played; }
void Haptics::ClearPlayed() { S().played.clear(); }

void Haptics::Reset() {
  S().enabled = true;
  S().played.clear();
}

}  // namespace korvane
