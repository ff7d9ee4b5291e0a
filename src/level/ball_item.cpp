/*
 * Runs a pickup that hands its number to the snake once and then shrinks away. A ball entering the
 * trigger leads to Hit, which starts the shrink and schedules the return to the pool. A normal
 * ball gives the value only while the game is Playing, though the item shrinks in other states
 * too. A fire ball gives nothing and removes the item only if fireSensible is set.
 */
#include "level/ball_item.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/ui/rect_transform.h"
#include "session/game_events.h"
#include "session/main_loop.h"
#include "snake/ball.h"
#include "snake/paddle.h"

namespace korvane {

void BallItem::Awake() {
  col = gameObject()->GetComponent<Collider>();
  if (!img) img = gameObject()->GetComponentInChildren<Image>(true);
  if (const RectTransform* rect = gameObject()->GetComponent<RectTransform>()) initSizeDelta = rect->sizeDelta;
  given = false;
}

// An equal value returns early, so the label is not rewritten: a fresh item holds 0, and
// SetValue(0) leaves its text as it was.
void BallItem::SetValue(int32_t v) {
  if (v == value) return;
  value = v;
  OnValueChange();
}

void BallItem::OnValueChange() {
  if (Text* text = valueTextComponent.Get()) text->SetText(std::to_string(value));
}

float BallItem::Extent() const {
  const Transform* marker = top.Get();
  return marker ? marker->localPosition().y : 0;
}

void BallItem::showNow(bool show) {
  if (Image* image = img.Get()) image->SetEnabled(show);
  if (Text* text = valueTextComponent.Get()) text->SetEnabled(show);
  if (Collider* c = col.Get()) c->SetEnabled(show);
}

void BallItem::scaleInAfterDelay(float delaySeconds) {
  showNow(false);
  const Vector3 scale = transform().localScale();
  // The callback runs after the delay, when the item may be gone, so it goes through a Ref and
  // checks it.
  Ref<BallItem> self = this;
  Tweens::Sequence()
      .AppendInterval(delaySeconds)
      .AppendCallback([self] {
        if (BallItem* item = self.Get()) item->showNow(true);
      })
      .Append(Tweens::Scale(transform(), scale, ScaleDuration))
      .SetTarget(transform());
}

void BallItem::Hit() {
  // The balls of the snake pass through one after another; the item shrinks only once.
  if (IsInvoking("BackToPoolAfterShrink")) return;
  if (Text* text = valueTextComponent.Get()) text->SetEnabled(false);
  Tweens::Scale(transform(), 0.0f, ScaleDuration);
  // The same 0.2 seconds as the tween, so the item is not pooled mid-shrink. The pending call also
  // serves as the guard above.
  Invoke("BackToPoolAfterShrink", ScaleDuration);
}

void BallItem::OnTriggerEnter(Collider& other) {
  GameObject* object = other.gameObject();
  if (!object || !object->CompareTag(Ball::BallTag)) return;
  Ball* ball = object->GetComponent<Ball>();
  if (!ball) return;
  if (ball->type == BallType::FireBall) {
    if (!fireSensible) return;
  } else if (MainLoop::CurrentState() == GameState::Playing) {
    if (!given) {
      if (Paddle* snake = ball->paddle.Get()) snake->Give(value);
      given = true;
    }
    GameEvents::OnBallPickupCollected.Fire(value);
  }
  Hit();
}

}  // namespace korvane
