/*
 * Dresses a preview ball in the skin of the shop cell two levels above it and sets it swaying by
 * its place in the chain.
 */
#include "shop/ball_demo.h"

#include "platform/core/game_object.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform.h"
#include "shop/block_skin.h"
#include "shop/skin.h"

namespace korvane {

void BallDemo::Awake() {
  Ball::Awake();
  if (const RectTransform* rect = gameObject()->GetComponent<RectTransform>()) initSizeDelta = rect->sizeDelta;
}

void BallDemo::Start() {
  const Transform* parent = transform().parent();
  const Transform* cellNode = parent ? parent->parent() : nullptr;
  if (cellNode)
    if (const BlockSkin* cell = cellNode->gameObject()->GetComponent<BlockSkin>(); cell && cell->skin)
      cell->skin->applySkin(*this);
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
