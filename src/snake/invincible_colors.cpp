#include "snake/invincible_colors.h"

#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "session/main_loop.h"

namespace korvane::InvincibleColors {

Sequence Cycle(Image& image, int i) {
  image.color = Color::Black();
  const MainLoop* session = MainLoop::Instance();
  const bool lowDef = session && session->gameConfig.LowDefInvincibleAnims;
  const float d = lowDef ? 0.04f : 0.02f;
  Sequence cycle = Tweens::Sequence();
  Ref<Image> target = &image;
  for (int s = 0; s < 7; ++s) {
    // Wrapped into the table for any i: a negative remainder would read before it.
    const Color c = kColors[((i + s) % 7 + 7) % 7];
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

}  // namespace korvane::InvincibleColors
