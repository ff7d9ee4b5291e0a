#include "shop/ball_demo.h"

#include "platform/core/game_object.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform.h"

namespace korvane {

void BallDemo::Awake() {
  Ball::Awake();
  if (const RectTransform* rect = gameObject()->GetComponent<RectTransform>()) initSizeDelta = rect->sizeDelta;
}

void BallDemo::Start() {
  // A shop cell's balls are dressed by their cell (BlockSkin), once it knows whether it is
  // locked; the wallet's by the shop.
  Dance();
}

void BallDemo::Dance() {
  const int i = transform().GetSiblingIndex();
  if (i < 1 || !withDanceAnim) return;
  // 12, 24, 12, 0, -12, ... for the balls after the first: neighbours sway by different
  // widths, which reads as a wave along the chain.
  const float x = static_cast<float>(i < 3 ? i * 12 : (4 - i) * 12);
  Transform& t = transform();
  Vector3 at = t.localPosition();
  // Starting x to one side and moving 2x swings the ball evenly about its laid-out place: at i =
  // 1, from -12 to +12. At i = 4, x is 0 and it stays put.
  t.SetLocalPosition({at.x - x, at.y, at.z});
  Tweens::LocalMoveX(t, 2 * x, 0.6f).SetRelative().SetEase(Ease::OutSine).SetLoops(kInfiniteLoops, LoopType::Yoyo);
}

}  // namespace korvane
