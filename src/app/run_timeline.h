#pragma once
// What the balance lab needs of a run beyond its totals: where each run ended (the block the
// snake died on, with the block's value and the snake's length when the snake met it), the
// balls the snake gained from pickups, and the snake's length second by second.
//
// A block hit that costs the snake a ball is the snake's head meeting the block (a fire ball's
// hit costs nothing); the first such hit on a block starts an engagement, and the last ball
// lost on it ends the run there. The run's end is fired before the block takes the fatal hit, so
// the death waits for that hit to learn its block.
#include <cstdint>
#include <optional>

#include "app/run_report.h"
#include "platform/core/math.h"
#include "session/game_state.h"

namespace korvane {

class RunTimeline {
 public:
  RunTimeline();  // listens to the game's events
  ~RunTimeline();
  RunTimeline(const RunTimeline&) = delete;
  RunTimeline& operator=(const RunTimeline&) = delete;

  // After each frame.
  void AfterFrame();
  void Fill(RunFigures& figures) const;

 private:
  void OnBlockHit(int valueBefore, Vector3 where);
  void OnRunEnded(int score);

  struct Engagement {
    Vector3 block;
    int blockValue = 0;
    int snakeLength = 0;
  };
  std::optional<Engagement> engagement_;
  std::optional<DeathFigures> pendingDeath_;  // the run ended; its block comes with the next hit
  std::vector<DeathFigures> deaths_;
  std::vector<int> lengthPerSecond_;
  long long ballsCollected_ = 0;
  int lastBalls_ = 0;
  GameState lastState_ = GameState::Menu;
  double runStartedAt_ = 0;
  int32_t hitHandle_ = 0, brokenHandle_ = 0, startedHandle_ = 0, endedHandle_ = 0;
};

}  // namespace korvane
