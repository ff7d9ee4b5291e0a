#pragma once
// The autoplayer: plays as a person would, through the pointer only. It taps to play, holds
// the finger down and steers the head towards the cheapest way through the next block line
// (a gap, or the lowest block it can reach), takes ball pickups on its way, and continues on
// the game-over screen, after it has used the revives offered there: the video first, then a
// life (a life pack by video when it has none). Between runs it buys skins. It reads the game through the game's own
// objects and presses the revive buttons through their click action.
#include <vector>

#include "platform/core/math.h"
#include "session/game_state.h"

namespace korvane {

class BlockSkin;

class Bot {
 public:
  // Decides the pointer for the next frame from the scene as it is now, and feeds it.
  void AfterFrame();

  // Where the head should go: the x of the cheapest column of the next block line above
  // `head`, or of a ball pickup that lies before it. `head.x` when nothing lies ahead.
  static float TargetX(Vector3 head);

 private:
  void Tap();
  void Steer();
  // True while a revive keeps the bot on the game-over screen: the buttons opening, a video
  // playing, or a button just pressed.
  bool Revive();
  // The offline reward panel takes the menu's taps: its button collects and starts a run.
  bool CollectOfflineReward();
  // Between runs the money goes on skins, as a player's would: the skin page opens when the
  // wallet covers the cheapest locked skin, its cell is tapped until it unlocks (which also
  // selects it), and the page closes. True while the bot is shopping.
  bool Shop();

  bool down_ = false;
  int framesInState_ = 0;
  int framesShown_ = 0;  // frames the game-over screen has been up
  GameState lastState_ = GameState::Menu;
  float fingerWorldX_ = 0;
  bool lifting_ = false;
  // Getting a wedged head out: the height it last climbed past, the frames since, and the
  // finger's step while backing off.
  float climbMark_ = 0;
  int framesSinceClimb_ = -1;
  int backOffFrames_ = 0;
  float backOffStep_ = 0;
  bool triedWatch_ = false;
  bool triedPack_ = false;
  int framesInShop_ = 0;
  // The skin page's cells, looked up into room made ahead: the bot's own work is inside the
  // frame the run report counts allocations of.
  std::vector<BlockSkin*> cells_ = [] {
    std::vector<BlockSkin*> cells;
    cells.reserve(256);
    return cells;
  }();
};

}  // namespace korvane
