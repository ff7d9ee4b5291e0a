#include "scene/shot_look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/pictures.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "scene/field_looks.h"
#include "snake/ball.h"

namespace korvane {

float ShotLook::FadeAlpha(float secondsFalling) {
  if (!(secondsFalling > 0)) return 1;
  return std::max(0.0f, 1 - secondsFalling / kFadeSeconds);
}

void ShotLook::Attach(Ball& ball, float across) {
  GameObject& o = *ball.gameObject();
  auto* look = o.GetComponent<ShotLook>();
  if (!look) look = o.AddComponent<ShotLook>();
  look->ball = &ball;
  look->rect = o.GetComponent<RectTransform>();
  if (!look->group) look->group = o.AddComponent<CanvasGroup>();
  if (!look->glow) {
    look->glow = AddGlow(o, "ShotGlow", across * kGlowScale, Color::White());
    look->glow->gameObject()->SetActive(false);
  }
}

void ShotLook::LateUpdate() {
  if (!Pictures::Drawn()) return;
  const Ball* b = ball.Get();
  // The type first: the snake's balls stop here without their picture being looked up.
  const Image* picture = b && b->type == BallType::FireBall ? b->img.Get() : nullptr;
  const bool shot = picture && picture->enabled();
  // Not a shot now nor at the last frame: the look was taken off then (glow off, size given
  // back, opacity 1) and nothing else touches it; the snake's balls and the resting pool pass here.
  if (!shot && !shot_) return;
  if (Image* halo = glow.Get()) {
    if (halo->gameObject()->activeSelf() != shot) halo->gameObject()->SetActive(shot);
    // Worked out again only when the shot's tint or the glow's colour moved since.
    if (shot && (!(picture->color == glowOf_) || !(halo->color == glowColor_))) {
      // In steps of 1/16: the star's colour cycle would otherwise make every glow of every
      // frame a colour of its own, and the software renderer keeps a tinted copy per colour.
      Color c = Color::Lerp(picture->color, Color::White(), kGlowWhiten);
      auto step = [](float v) { return std::round(v * 16) / 16; };
      halo->color = {step(c.r), step(c.g), step(c.b), kGlowAlpha};
      glowOf_ = picture->color;
      glowColor_ = halo->color;
    }
  }
  // The picture's size is its role's (and a skin's): the shot shrinks what it finds and gives
  // it back on leaving, unless a new role has sized the picture meanwhile.
  if (RectTransform* r = rect.Get(); r && shot != shot_) {
    if (shot) {
      restSize_ = r->sizeDelta;
      shotSize_ = restSize_ * kShotScale;
      r->sizeDelta = shotSize_;
    } else if (r->sizeDelta == shotSize_) {
      r->sizeDelta = restSize_;
    }
  }
  shot_ = shot;
  if (!shot) {
    falling_ = false;
    if (CanvasGroup* g = group.Get()) g->alpha = 1;
    return;
  }
  // Once a shot has passed the top of its flight it has missed everything above it: it fades
  // from then on, whatever its bounces do.
  if (!falling_) {
    const Rigidbody* body = b->rb.Get();
    if (body && body->velocity().y < 0) {
      falling_ = true;
      fallStart_ = Time::time();
    }
  }
  if (CanvasGroup* g = group.Get()) g->alpha = falling_ ? FadeAlpha(Time::time() - fallStart_) : 1;
}

}  // namespace korvane
