#include "level/bonus.h"

#include "level/session_link.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"

namespace korvane {

const Color Bonus::kInvincibleColors[7] = {
    {1, 0.5176471f, 0}, {1, 0, 0},          {1, 0, 0.3529412f}, {0, 0, 1},
    {0, 0.7529412f, 1}, {0, 1, 0.047058824f}, {1, 0.972549f, 0},
};

NumberedId Bonus::spinId() const { return {"BonusSpin", GetInstanceID()}; }
NumberedId Bonus::colorId() const { return {"BonusColors", GetInstanceID()}; }

void Bonus::setType(BonusType t) {
  type = t;
  if (t != BonusType::Star) return;
  if (!img) img = gameObject()->GetComponentInChildren<Image>(true);  // before its first switch-on
  Tweens::Kill(spinId());
  Tweens::Kill(colorId());
  transform().SetLocalRotation(Quaternion::Identity());
  Tweens::Sequence()
      .Append(Tweens::LocalRotate(transform(), {0, 0, 180}, 1, RotateMode::FastBeyond360))
      .Append(Tweens::LocalRotate(transform(), {0, 0, 0}, 1, RotateMode::FastBeyond360))
      .SetLoops(kInfiniteLoops)
      .SetId(spinId());
  if (Image* image = img.Get()) GenerateInvinsibleAnimOnImage(*image, 0).SetId(colorId());
}

void Bonus::onCollectedByPlayer() {
  if (type == BonusType::Star) LevelSession::StartBonusStar();
}

Sequence Bonus::GenerateInvinsibleAnimOnImage(Image& image, int i) {
  image.color = Color::Black();
  const bool lowDef = LevelSession::LowDefInvincibleAnims();
  const float d = lowDef ? 0.04f : 0.02f;
  Sequence cycle = Tweens::Sequence();
  Ref<Image> target = &image;
  for (int s = 0; s < 7; ++s) {
    // Wrapped into the table for any i: a negative remainder would read before it.
    const Color c = kInvincibleColors[((i + s) % 7 + 7) % 7];
    if (lowDef) {
      cycle.AppendCallback([target, c] {
        if (Image* img = target.Get()) img->color = c;
      });
    } else {
      cycle.Append(Tweens::Field(image, image.color, c, d));
    }
    cycle.AppendInterval(2 * d);
  }
  return cycle.SetLoops(kInfiniteLoops).SetTarget(image);
}

}  // namespace korvane
