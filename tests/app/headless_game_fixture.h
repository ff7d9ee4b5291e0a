#pragma once
// The scene "main" as `korvane --headless --seed S` builds it, in a fresh data directory.
#include <cstdint>

#include "platform/core/engine.h"
#include "support/temp_data_dir.h"

namespace korvane::test {

// Headless runs mix nothing unless the mix is written (--audio-out): `Mixed` opens the loopback
// as such a run does.
enum class Sound { Unheard, Mixed };

struct HeadlessGame {
  explicit HeadlessGame(uint64_t seed, Sound sound = Sound::Unheard);
  ~HeadlessGame();
  TempDataDir data;  // before the engine: it outlives everything that saves into it
  bool seeded;       // the seed and the screen, set before the engine exists as the runner sets them
  Engine engine;
};

}  // namespace korvane::test
