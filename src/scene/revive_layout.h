#pragma once
// The revive row of the game-over screen: `Buy` (a heart and the lives left; with none, a
// video for a pack of three) and `Watch` (a video, with its 5-second bar), in that order, so
// that `Watch`, the last, wobbles.
namespace korvane {

class ReviveManager;
class Transform;

ReviveManager* BuildReviveRow(Transform& gameOverPage);

}  // namespace korvane
