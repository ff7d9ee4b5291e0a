/*
 * Animates a waiting star and passes its collection on to the session. Both animations carry ids
 * built from the instance id, so setType can stop this object's earlier ones and leave other
 * pickups alone. Kinds other than the star are stored but get no animation and no effect.
 */
#include "level/bonus.h"

#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "session/game_events.h"
#include "session/main_loop.h"

namespace korvane {

NumberedId Bonus::spinId() const { return {"BonusSpin", GetInstanceID()}; }
NumberedId Bonus::colorId() const { return {"BonusColors", GetInstanceID()}; }

void Bonus::setType(BonusType t) {
  type = t;
  if (t != BonusType::Star) return;
  if (!img) img = gameObject()->GetComponentInChildren<Image>(true);  // before its first switch-on
  Tweens::Kill(spinId());
  Tweens::Kill(colorId());
  // A killed spin stops at whatever angle it had reached, so the new one is started from zero.
  transform().SetLocalRotation(Quaternion::Identity());
  Tweens::Sequence()
      .Append(Tweens::LocalRotate(transform(), {0, 0, 180}, 1, RotateMode::FastBeyond360))
      .Append(Tweens::LocalRotate(transform(), {0, 0, 0}, 1, RotateMode::FastBeyond360))
      .SetLoops(kInfiniteLoops)
      .SetId(spinId());
  if (Image* image = img.Get()) GenerateInvinsibleAnimOnImage(*image, 0).SetId(colorId());
}

void Bonus::onCollectedByPlayer() {
  if (type != BonusType::Star) return;
  GameEvents::OnStarCollected.Fire();
  if (MainLoop* session = MainLoop::Instance()) session->startBonusStar();
}

}  // namespace korvane
