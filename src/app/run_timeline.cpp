#include "app/run_timeline.h"

#include <cmath>

#include "platform/core/time.h"
#include "session/game_events.h"
#include "session/main_loop.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

int SnakeBalls() {
  const Paddle* snake = Paddle::Instance();
  return snake ? snake->BallCount() : 0;
}

}  // namespace

RunTimeline::RunTimeline() {
  lengthPerSecond_.reserve(4096);
  deaths_.reserve(64);
  // The value a block had before the hit: one more than it has after it (a star's snake
  // costs nothing, so its hits never count here).
  hitHandle_ = GameEvents::OnBlockHit.Add([this](int32_t valueLeft, Vector3 where) { OnBlockHit(valueLeft + 1, where); });
  brokenHandle_ = GameEvents::OnBlockBroken.Add([this](int32_t, Vector3 where) { OnBlockHit(1, where); });
  startedHandle_ = GameEvents::OnRunStarted.Add([this] { runStartedAt_ = Time::unscaledTimeAsDouble(); });
  endedHandle_ = GameEvents::OnRunEnded.Add([this](int32_t score) { OnRunEnded(score); });
}

RunTimeline::~RunTimeline() {
  GameEvents::OnBlockHit.Remove(hitHandle_);
  GameEvents::OnBlockBroken.Remove(brokenHandle_);
  GameEvents::OnRunStarted.Remove(startedHandle_);
  GameEvents::OnRunEnded.Remove(endedHandle_);
}

void RunTimeline::OnBlockHit(int valueBefore, Vector3 where) {
  const int balls = SnakeBalls();
  const bool costABall = balls < lastBalls_;
  if (!costABall) return;  // a fire ball's hit
  lastBalls_ = balls;
  const bool sameBlock = engagement_ && (engagement_->block - where).Magnitude() < 0.1f;
  if (!sameBlock) engagement_ = Engagement{where, valueBefore, balls + 1};
  if (pendingDeath_) {
    pendingDeath_->blockValue = engagement_->blockValue;
    pendingDeath_->snakeLength = engagement_->snakeLength;
    deaths_.push_back(*pendingDeath_);
    pendingDeath_.reset();
    engagement_.reset();
  }
}

void RunTimeline::OnRunEnded(int score) {
  const double now = Time::unscaledTimeAsDouble();
  pendingDeath_ = DeathFigures{now, now - runStartedAt_, -1, -1, score};
}

void RunTimeline::AfterFrame() {
  // A run that ended without a block to blame keeps -1 for its block and length.
  if (pendingDeath_) {
    deaths_.push_back(*pendingDeath_);
    pendingDeath_.reset();
  }
  const GameState state = MainLoop::CurrentState();
  const int balls = SnakeBalls();
  // Gains within a run are pickups; a new chain (a run's start, a revive) is not.
  if (state == GameState::Playing && lastState_ == GameState::Playing && balls > lastBalls_)
    ballsCollected_ += balls - lastBalls_;
  lastBalls_ = balls;
  lastState_ = state;
  const double seconds = Time::unscaledTimeAsDouble();
  while (static_cast<double>(lengthPerSecond_.size()) <= std::floor(seconds + 1e-9))
    lengthPerSecond_.push_back(state == GameState::Playing ? balls : 0);
}

void RunTimeline::Fill(RunFigures& figures) const {
  figures.deathCauses = deaths_;
  figures.ballsCollected = ballsCollected_;
  figures.lengthPerSecond = lengthPerSecond_;
}

}  // namespace korvane
