#include "snake/invincible_colors.h"

#include <cmath>

#include "platform/tween/ease.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "session/main_loop.h"

namespace korvane::InvincibleColors {
namespace {

// Wrapped into the table for any i: a negative remainder would read before it.
Color Entry(int i) { return kColors[(i % 7 + 7) % 7]; }

}  // namespace

float StepSeconds(bool lowDef) { return lowDef ? 0.04f : 0.02f; }

bool LowDefNow() {
  const MainLoop* session = MainLoop::Instance();
  return session && session->gameConfig.LowDefInvincibleAnims;
}

Sequence Cycle(Image& image, int i) {
  image.color = Color::Black();
  const bool lowDef = LowDefNow();
  const float d = StepSeconds(lowDef);
  Sequence cycle = Tweens::Sequence();
  Ref<Image> target = &image;
  for (int s = 0; s < 7; ++s) {
    const Color c = Entry(i + s);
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

Color At(double elapsed, int i, bool lowDef) {
  const double d = StepSeconds(lowDef);
  // The sequence's own arithmetic: float step lengths summed in double.
  const double step = lowDef ? 2 * d : d + 2 * d;
  const double loop = 7 * step;
  double local = std::fmod(std::max(elapsed, 0.0), loop);
  if (local >= loop - 1e-5) local = 0;  // an end within the tweens' epsilon is the next start
  const int s = std::min(static_cast<int>(local / step), 6);
  const Color to = Entry(i + s);
  if (lowDef) return to;
  const double into = local - s * step;
  if (into >= d) return to;
  const Color from = s == 0 ? Color::Black() : Entry(i + s - 1);
  const float t = EaseValue(kDefaultEase, static_cast<float>(into / d));
  return t == 1 ? to : from + (to - from) * t;
}

}  // namespace korvane::InvincibleColors
