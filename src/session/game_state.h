#pragma once
// The session's three states, with the numbers the game has always used for them.
#include <cstdint>

namespace korvane {

enum class GameState : int32_t { Menu = 0, Playing = 1, GameOver = -1 };

}  // namespace korvane
