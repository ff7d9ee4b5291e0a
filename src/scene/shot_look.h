#pragma once
// How a fired ball is drawn, over whatever sprite and tint its role and skin gave it: smaller
// than a snake ball, with a soft additive glow, and fading out once it starts to fall back, so
// that a volley reads as a spray of shots and a missed shot leaves the field instead of lying
// on the blocks as a stray dot. Drawing only: the ball's body, collider and colours are never
// touched, so the shot does to the blocks exactly what it did before.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace korvane {

class Ball;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;

class ShotLook : public Component {
  KORVANE_COMPONENT(ShotLook)
 public:
  // The shot's core and glow against the snake's ball: a volley of cores 0.015 s apart leaves
  // sky between them, and the glow marks each one.
  static constexpr float kShotScale = 0.42f;
  static constexpr float kGlowScale = 1.5f;
  static constexpr float kGlowAlpha = 0.38f;
  // How far the glow's colour goes from the shot's tint to white: a shot reads lighter than
  // the block colours it carries.
  static constexpr float kGlowWhiten = 0.5f;
  // Seconds from the top of its flight for a shot to fade out.
  static constexpr float kFadeSeconds = 0.35f;

  Ref<Ball> ball;
  Ref<RectTransform> rect;
  Ref<CanvasGroup> group;  // the ball's opacity, trail included, without touching its colour
  Ref<Image> glow;

  // The opacity of a shot that began to fall `secondsFalling` ago (negative: still rising).
  static float FadeAlpha(float secondsFalling);

  // Gives a ball (template or copy) its glow, opacity group and this look; `across` is the
  // snake ball's picture width in hundredths of a world unit (the glow's is 1.5 times that).
  static void Attach(Ball& ball, float across);
  bool shot() const { return shot_; }

 protected:
  void LateUpdate() override;

 private:
  bool shot_ = false;       // drawn as a shot: the picture shrunk, the glow on
  Vector2 restSize_;        // the picture's size before it was shrunk (its role's or skin's)
  Vector2 shotSize_;        // the size this look gave it
  bool falling_ = false;
  Color glowOf_{-1, -1, -1, -1};  // the tint the glow's colour was last worked out from
  Color glowColor_;               // and that colour
  float fallStart_ = 0;
};

}  // namespace korvane
