// The snake's side of a counted block contact: the head leaves, the chain is re-headed on
// the trail, and the loss of the last ball ends the run (or reloads the menu's demo).
#include "session/best_score.h"
#include "session/daily_run.h"
#include "session/game_events.h"
#include "persistence/player_data_manager.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "session/player_manager.h"
#include "session/score_manager.h"
#include "snake/ball_movement.h"
#include "snake/paddle.h"

namespace korvane {

bool Paddle::Hit(Ball* ball, const Ref<Block>& block, uint64_t placement) {
  if (ball && !CanHit(ball)) return false;
  // Told apart by placement: a pooled block placed anew is the same object but a new block.
  if (lastblock.Handle() != block.Handle() || lastblockPlacement != placement) {
    lastblock = block;
    lastblockPlacement = placement;
    ballrecord = BallCount();  // the head included, before this hit takes it
  }
  pauseAutoFire = 15;
  UpdateSnake();

  Vector3 oldHead;
  if (!balls.empty()) {
    if (Ball* head = balls[0].Get()) oldHead = head->transform().position();
    balls.erase(balls.begin());
    GameEvents::OnBallLost.Fire(oldHead, BallCount());
  }

  if (balls.empty()) {
    MainLoop* session = MainLoop::Instance();
    if (session && session->inMenu) {
      session->ContinueGame();
      return true;
    }
    const int32_t score = ScoreManager::Instance() ? ScoreManager::Instance()->Score() : 0;
    const auto& profile = PlayerDataManager::playerData;
    if (BestScore::StoreIfHigher(score) && profile && profile->NumberOfGamesCounter > 14)
      if (OptionsUI* options = session ? session->OptionsPage.Get() : nullptr) options->OnClickRateUs();
    // A challenge run goes to its board with its replay, once the recording is whole (the runner).
    if (!DailyRun::Playing()) OptionsUI::SubmitScore(score);
    if (PlayerManager* wallet = PlayerManager::Instance()) wallet->updateMoney(score);
    GameEvents::OnRunEnded.Fire(score);
    lastPositionForRevive = transform().position();
    if (session) session->StartGameOverScreen();
    return true;
  }

  // Drop the trail points that lie ahead of the new head in the direction of the old one,
  // so that the trail starts just ahead of it.
  const Vector3 newHead = balls[0]->transform().position();
  const Vector3 towardsOld = (oldHead - newHead).Normalized();
  size_t i = 0;
  while (i < points.size() && Vector3::Dot(newHead - points[i], towardsOld) < 0) ++i;
  if (i > 1) points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(i - 1));
  const Vector3 q{oldHead.x, newHead.y, newHead.z};
  if (Ball* removed = mainBall.Get(); removed && removed->movementController)
    removed->movementController->SetPosition_Visual(q);
  if (points.empty()) points.push_back(q);
  else points[0] = q;
  UpdateSnake();
  SetMainBall();
  return true;
}

}  // namespace korvane
