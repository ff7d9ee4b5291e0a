// The sky's slow colour and exponent animation, its star colours and its restart, and the star
// bonus that switches to them.
#include "platform/render/material.h"
#include "platform/tween/sequence.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "session/main_loop.h"
#include "session/session_links.h"

namespace korvane {
namespace {

constexpr float kFirstPhaseFrom = 10;
constexpr float kFirstPhaseSeconds = 20;
constexpr float kSwingExponentTo = -0.47f;
constexpr float kSwingExponentSeconds = 20;
constexpr float kSwingColor1Seconds = 6;
constexpr float kSwingColor2Seconds = 7.8f;
constexpr float kStarSkySeconds = 0.4f;
constexpr float kBonusStarSeconds = 8;
// The sky's pending steps (the wait before the endless swings, the pause after a restart).
// They belong to no target, so that killing the material's tweens leaves them; a star or a
// restart kills them by this id, so that no step of an earlier start can undo its colours.
constexpr const char* kSkyStepsId = "SkyboxSteps";

// The material's tweens are tied to it: killed through it, and quiet once it is gone.
Tween ColorTo(Material& sky, const char* property, Color to, float seconds) {
  Material* m = &sky;
  return Tweens::To([m, property] { return m->GetColor(property); },
                    [m, property](Color c) { m->SetColor(property, c); }, to, seconds)
      .SetTarget(sky);
}

Tween ExponentTo(Material& sky, float to, float seconds) {
  Material* m = &sky;
  return Tweens::To([m] { return m->GetFloat(MainLoop::exponentTag); },
                    [m](float e) { m->SetFloat(MainLoop::exponentTag, e); }, to, seconds)
      .SetTarget(sky);
}

// The steps outlive the scene: they reach whichever controller is registered when they run.
void StartMainSkyNow() {
  if (MainLoop* loop = MainLoop::Instance()) loop->startMainSkyboxAnim();
}

void StartSkyNow() {
  if (MainLoop* loop = MainLoop::Instance()) loop->startSkyboxAnim();
}

}  // namespace

void MainLoop::startSkyboxAnim() {
  if (skyboxAnim) return;
  skyboxAnim = true;
  if (Material* sky = skyboxMat.Get()) {
    sky->SetFloat(exponentTag, initExponent);
    ExponentTo(*sky, kFirstPhaseFrom * 0.5f, kFirstPhaseSeconds);
    sky->SetColor(color1Tag, InitColor1);
    sky->SetColor(color2Tag, InitColor2);
    ColorTo(*sky, color1Tag, a1, kFirstPhaseSeconds);
    ColorTo(*sky, color2Tag, a2, kFirstPhaseSeconds);
  }
  Tweens::Sequence().AppendInterval(kFirstPhaseSeconds).AppendCallback(&StartMainSkyNow).SetId(kSkyStepsId);
}

void MainLoop::startMainSkyboxAnim() {
  Material* sky = skyboxMat.Get();
  if (!sky) return;
  sky->SetFloat(exponentTag, kFirstPhaseFrom);
  ExponentTo(*sky, kSwingExponentTo, kSwingExponentSeconds).SetLoops(kInfiniteLoops, LoopType::Yoyo);
  sky->SetColor(color1Tag, a1);
  sky->SetColor(color2Tag, a2);
  ColorTo(*sky, color1Tag, c1, kSwingColor1Seconds).SetLoops(kInfiniteLoops, LoopType::Yoyo);
  ColorTo(*sky, color2Tag, c2, kSwingColor2Seconds).SetLoops(kInfiniteLoops, LoopType::Yoyo);
}

void MainLoop::startInvincibilitySkybox() {
  if (invincibilityAnim) return;
  invincibilityAnim = true;
  Tweens::Kill(kSkyStepsId);
  Material* sky = skyboxMat.Get();
  if (!sky) return;
  Tweens::KillTarget(*sky);
  // The exponent stays where the swing left it.
  ColorTo(*sky, color1Tag, star1, kStarSkySeconds);
  ColorTo(*sky, color2Tag, star2, kStarSkySeconds);
}

void MainLoop::forceRestartSkyboxAnim() {
  skyboxAnim = false;
  invincibilityAnim = false;
  Tweens::Kill(kSkyStepsId);
  if (Material* sky = skyboxMat.Get()) {
    Tweens::KillTarget(*sky);
    ColorTo(*sky, color1Tag, InitColor1, kStarSkySeconds);
    ColorTo(*sky, color2Tag, InitColor2, kStarSkySeconds);
  }
  Tweens::Sequence().AppendInterval(kStarSkySeconds).AppendCallback(&StartSkyNow).SetId(kSkyStepsId);
}

void MainLoop::forceRestartSkyboxAnimIfNeeded() {
  if (invincibilityAnim) forceRestartSkyboxAnim();
}

void MainLoop::startBonusStar() {
  if (invincible) return;  // a second star neither extends nor restarts the bonus
  invincible = true;
  gameConfig.setLowDefBonusConditionsIfNedeed(true);
  if (SessionLinks::invincibleLook) SessionLinks::invincibleLook(true);
  if (SessionLinks::fastestSpeed) SessionLinks::fastestSpeed(true);
  startInvincibilitySkybox();
  Ref<MainLoop> self = this;
  Tweens::Sequence()
      .AppendInterval(kBonusStarSeconds)
      .AppendCallback([self] {
        MainLoop* loop = self.Get();
        if (!loop) return;  // the scene went: its successor starts without the bonus
        loop->invincible = false;
        if (SessionLinks::invincibleLook) SessionLinks::invincibleLook(false);
        loop->gameConfig.setLowDefBonusConditionsIfNedeed(false);
        // The head of this moment: the one that took the star may be gone.
        if (SessionLinks::fastestSpeed) SessionLinks::fastestSpeed(false);
        loop->forceRestartSkyboxAnim();
      })
      .SetId("BonusStar");
}

}  // namespace korvane
