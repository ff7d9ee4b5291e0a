#pragma once
// What the level reads from the session controller and the snake, and asks of them, in one
// place: the difficulty and drop tuning, the snake's length and the break effect. The game state and the star's invincibility are the controller's own
// (MainLoop::CurrentState, MainLoop::IsInvincible).
#include "level/spawner.h"

namespace korvane::LevelSession {

int BlockDifficultyFactor();
float DropBallItemDensity();
int CappedBallCount();  // 0 without a snake
LineContext LineContextNow();

// The break effect of a block, in the colour of its original value.
void PlayBlockBreakEffect(Vector3 position, int originalValue);

}  // namespace korvane::LevelSession
