#include "level/session_link.h"

namespace korvane::LevelSession {

// Until the session controller and the snake are in the scene, the level sees the menu with
// the documented defaults and a snake without balls.
int GameState() { return 0; }
bool Invincible() { return false; }
int BlockDifficultyFactor() { return 20; }
float DropBallItemDensity() { return 0.3f; }
int CappedBallCount() { return 0; }

LineContext LineContextNow() { return {CappedBallCount(), BlockDifficultyFactor(), GameState()}; }

}  // namespace korvane::LevelSession
