#include "snake/paddle.h"

#include <algorithm>

#include "foundation/component_extensions.h"
#include "foundation/tuning_file.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "session/main_loop.h"
#include "snake/ball.h"
#include "snake/ball_factory.h"
#include "snake/ball_manager.h"
#include "snake/ball_movement.h"
#include "snake/fire_ball.h"
#include "snake/skin_links.h"

namespace korvane {

void Paddle::ResetStatics() {
  pauseAutoFire = -1;
  maxBallFired = 25;
}

void Paddle::ReadTuning(TuningRecord& record) {
  // Gaps are lengths along the trail and the trail's step is above 0: a negative or zero one
  // would lay the body without end. The volley period is above 0 for the same reason.
  record.Read("spacing", spacing, Range{0.f, 10.f})
      .Read("startBallCount", startBallCount, Range{1, 1000})
      .Read("trailResolution", trailResolution, Range{0.01f, 10.f})
      .Read("MainBallSpacing", MainBallSpacing, Range{0.f, 10.f})
      .Read("DefaultBallSpacing", DefaultBallSpacing, Range{0.f, 10.f})
      .Read("AutoFireSpeed", AutoFireSpeed, Range{0.01f, 10.f});
}

void Paddle::Awake() {
  static const bool registered = (Engine::RegisterStaticReset(&Paddle::ResetStatics), true);
  (void)registered;
  if (!RegisterInstance(this)) return;
  // The trail holds a few points per gap; reserving keeps steady play free of allocations.
  points.reserve(1024);
  balls.reserve(256);
}

void Paddle::Start() { startNewSnake(false); }

void Paddle::OnDestroy() { ReleaseInstance(this); }

int32_t Paddle::CappedBallCount() const { return std::min(BallCount(), maxBallFired); }

void Paddle::startNewSnake(bool ifrecord) {
  CancelInvoke(fireBallsTag);
  autoFire = false;
  pauseAutoFire = -1;
  forcedAutoFireNb = -1;
  LaunchSnake(transform().position(), ifrecord);
}

void Paddle::LaunchSnake(Vector3 position, bool ifrecord) {
  // Only the lists: at the start of a scene and after the last ball is lost they are empty.
  points.clear();
  balls.clear();
  if (SkinLinks::setUpPaddle) SkinLinks::setUpPaddle(*this);
  CreateBalls(ifrecord);
  if (balls.empty()) return;  // a record of 0 balls launches nothing rather than a headless snake
  SetMainBall();
  mainBall->movementController->SetPosition_Physical(position);
  points.push_back(mainBall->transform().position());
  points.push_back(points[0]);
}

void Paddle::CreateBalls(bool ifrecord) {
  if (MainLoop* loop = MainLoop::Instance()) {
    if (loop->gameConfig.lotsOfBallsAtStart) startBallCount = 100;
    if (loop->gameConfig.oneBallAtStart) startBallCount = 1;
  }
  CreateBalls(ifrecord ? ballrecord : startBallCount);
}

void Paddle::CreateBalls(int32_t ballCount) {
  BallFactory* factory = BallFactory::Instance();
  if (!factory) return;
  for (int32_t i = 0; i < ballCount; ++i) {
    Ball* ball = factory->CreateBall();
    ball->paddle = this;
    ball->movementController->SetActive(false);
    ball->isTail = (i == ballCount - 1);
    ball->setAsDefaultBall();
    if (MainLoop::IsInvincible()) ball->doInvinsibleAnim(i);
    // Drawn behind every ball created before it.
    ball->transform().SetAsFirstSibling();
    balls.push_back(ball);
  }
}

void Paddle::Give(int32_t ballCount) {
  if (BallCount() > 1) {
    Ball* tail = balls.back().Get();
    tail->isTail = false;
    tail->setAsDefaultBall();
    // The role setter ended its colour cycle: during the star it would stay white in a
    // cycling chain.
    if (MainLoop::IsInvincible()) tail->doInvinsibleAnim(BallCount() - 1);
  }
  CreateBalls(ballCount);
}

void Paddle::SetMainBall() {
  mainBall = balls[0];
  mainBall->setAsMainBall();
  // As for the tail in Give: a new head keeps the star's look while the star lasts.
  if (MainLoop::IsInvincible()) mainBall->doInvinsibleAnim(0);
  if (BallManager* manager = BallManager::Instance()) manager->SetMainBall(mainBall.Get());
  mainBall->movementController->SetActive(true);
}

void Paddle::doInvinsibleAnim() {
  // During a hit the leaving head is no longer balls[0].
  Ball* head = mainBall.Get();
  if (head && (balls.empty() || balls[0].Get() != head)) head->doInvinsibleAnim(0);
  for (size_t i = 0; i < balls.size(); ++i)
    if (Ball* ball = balls[i].Get()) ball->doInvinsibleAnim(static_cast<int>(i));
}

void Paddle::stopInvinsibleAnim() {
  Ball* head = mainBall.Get();
  if (head && (balls.empty() || balls[0].Get() != head)) head->stopInvinsibleAnim();
  for (const Ref<Ball>& ref : balls)
    if (Ball* ball = ref.Get()) ball->stopInvinsibleAnim();
}

void Paddle::UpdateSnake() {
  if (points.empty()) return;
  if (Ball* head = mainBall.Get(); head && head->movementController)
    points[0] = head->movementController->Position_Visual();
  if (points.size() == 1) {
    points.push_back(points[0]);
  } else if ((points[0] - points[1]).SqrMagnitude() >= trailResolution * trailResolution) {
    points.insert(points.begin() + 1, points[0]);
  }

  const size_t ballCount = balls.size();
  const float headFactor = mainBall ? mainBall->relativeSizeFactor : 1.0f;
  float gap = MainBallSpacing + spacing * headFactor;  // still owed before the next ball
  size_t b = 1;
  size_t k = 0;
  while (k + 1 < points.size() && b < ballCount) {
    float length = Vector3::Distance(points[k], points[k + 1]);
    if (length <= 0) {
      ++k;
      continue;
    }
    Vector3 dir = (points[k + 1] - points[k]) / length;
    Vector3 p = points[k];
    if (gap <= length) {
      for (;;) {
        if (b >= ballCount) break;
        p += dir * gap;
        Ball* ball = balls[b].Get();
        ball->transform().SetPosition(p);
        length -= gap;
        gap = DefaultBallSpacing + spacing * ball->relativeSizeFactor;
        ++b;
        if (gap > length) break;
      }
    }
    gap -= length;
    ++k;
  }
  // Balls the trail does not reach yet (a new snake, balls just given) wait at its end.
  for (; b < ballCount; ++b) balls[b]->transform().SetPosition(points.back());
  if (k + 1 < points.size()) points.resize(k + 1);
}

void Paddle::UpdateText() {
  if (Text* label = valueTextComponent.Get()) {
    label->SetEnabled(BallCount() > 0);
    ComponentExtensions::SetText(label, BallCount());
  }
  if (Ball* head = mainBall.Get()) transform().SetPosition(head->transform().position());
}

void Paddle::LateUpdate() {
  if (Ball* head = mainBall.Get()) transform().SetPosition(head->transform().position());
  UpdateText();
  UpdateSnake();
}

void Paddle::startAutoFire(int32_t forceNb) {
  if (autoFire) return;
  forcedAutoFireNb = forceNb;
  InvokeRepeating(fireBallsTag, 0, AutoFireSpeed);
  autoFire = true;
}

void Paddle::stopAutoFire() {
  if (!autoFire) return;
  CancelInvoke(fireBallsTag);
  autoFire = false;
  pauseAutoFire = -1;
}

void Paddle::fireBalls() {
  if (pauseAutoFire > 0) return;  // skipped, not delayed: the schedule goes on
  int32_t n = forcedAutoFireNb > 0 ? forcedAutoFireNb : BallCount();
  n = std::min(n, maxBallFired);
  if (n < 1) return;
  for (int32_t order = 0; order < n; ++order) FireBalls::Launch(order, transform(), this);
}

}  // namespace korvane
