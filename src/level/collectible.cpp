/*
 * Shows, hides, collects and retires a pickup. A touching ball reaches OnTriggerEnter, which
 * decides whether the snake collects it, and then Hit, which shrinks it and schedules the return
 * to the pool for when the shrink ends.
 */
#include "level/collectible.h"

#include "platform/core/game_object.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "session/main_loop.h"
#include "snake/ball.h"

namespace korvane {

void Collectible::Awake() {
  col = gameObject()->GetComponent<Collider>();
  img = gameObject()->GetComponentInChildren<Image>(true);
}

float Collectible::Extent() const {
  const Transform* marker = top.Get();
  return marker ? marker->localPosition().y : 0;
}

void Collectible::showNow(bool show) {
  if (Image* image = img.Get()) image->SetEnabled(show);
  if (Collider* c = col.Get()) c->SetEnabled(show);
}

void Collectible::scaleInAfterDelay(float delaySeconds) {
  showNow(false);
  Ref<Collectible> self = this;
  Tweens::Sequence()
      .AppendInterval(delaySeconds)
      .AppendCallback([self] {
        // This runs after the delay, so the object is looked up again in case it is gone.
        if (Collectible* c = self.Get()) c->showNow(true);
      })
      .Append(Tweens::Scale(transform(), 1.0f, ScaleDuration))
      .SetTarget(transform());
}

void Collectible::Hit() {
  // A pending return means the shrink is already running; another Hit must not restart it.
  if (IsInvoking("BackToPoolAfterShrink")) return;
  Tweens::Scale(transform(), 0.0f, ScaleDuration);
  Invoke("BackToPoolAfterShrink", ScaleDuration);
}

void Collectible::OnTriggerEnter(Collider& other) {
  GameObject* object = other.gameObject();
  if (!object || !object->CompareTag(Ball::BallTag)) return;
  Ball* ball = object->GetComponent<Ball>();
  if (!ball) return;
  if (ball->type == BallType::FireBall) {
    // With fireSensible set, a fire ball removes the pickup but does not collect it.
    if (!fireSensible) return;
  } else if (MainLoop::CurrentState() == GameState::Playing) {
    onCollectedByPlayer();
  }
  Hit();
}

}  // namespace korvane
