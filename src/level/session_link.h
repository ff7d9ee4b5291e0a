#pragma once
// What the level reads from the session controller and the snake, in one place: the game
// state, the star's invincibility, the difficulty and drop tuning, the snake's length.
#include "level/spawner.h"

namespace korvane::LevelSession {

int GameState();  // 0 menu, 1 playing, -1 game over; 0 without a session controller
bool Invincible();
int BlockDifficultyFactor();
float DropBallItemDensity();
int CappedBallCount();  // 0 without a snake
LineContext LineContextNow();

}  // namespace korvane::LevelSession
