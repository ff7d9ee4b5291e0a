#include "snake/ball.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/trail_renderer.h"
#include "platform/tween/tweens.h"
#include "session/main_loop.h"
#include "snake/ball_factory.h"
#include "snake/ball_manager.h"
#include "snake/skin_links.h"

namespace korvane {

void Ball::Awake() { LookUpParts(); }

void Ball::LookUpParts() {
  if (!rb) rb = gameObject()->GetComponent<Rigidbody>();
  if (!col) col = gameObject()->GetComponent<Collider>();
  if (!img) img = gameObject()->GetComponent<Image>();
}

void Ball::setAsDefaultBall() {
  type = BallType::Default;
  killInvinsibleTween();
  LookUpParts();
  removeTrail();
  setBallColor(Color::White());
  gameObject()->SetLayer(MainLoop::defaultLayer);
  if (Rigidbody* body = rb.Get()) body->SetUseGravity(false);
  if (Image* image = img.Get()) {
    image->SetEnabled(true);
    image->material = defaultMaterial;
  }
  transform().SetLocalRotation(Quaternion::Identity());
  DressInSkin();
  ReturnFromPool();
}

void Ball::setAsMainBall() {
  type = BallType::MainBall;
  killInvinsibleTween();
  LookUpParts();
  removeTrail();
  setBallColor(mainBallOrange);
  gameObject()->SetLayer(MainLoop::playerLayer);
  if (BallFactory* factory = BallFactory::Instance(); factory && factory->headRoot)
    transform().SetParent(factory->headRoot.Get(), false);
  if (Rigidbody* body = rb.Get()) body->SetUseGravity(false);
  if (Image* image = img.Get()) {
    image->SetEnabled(true);
    image->material = defaultMaterial;
  }
  transform().SetLocalRotation(Quaternion::Identity());
  DressInSkin();
  ReturnFromPool();
}

void Ball::DressInSkin() {
  if (SkinLinks::applySkin) SkinLinks::applySkin(*this);
}

void Ball::setAsFireBall(int /*order*/) {
  type = BallType::FireBall;
  killInvinsibleTween();
  LookUpParts();
  if (BallManager* manager = BallManager::Instance()) setBallColor(manager->currentFireColor);
  // A ball that cycled during an earlier star comes back from the pool with the star's material.
  if (Image* image = img.Get()) image->material = defaultMaterial;
  DressInSkin();
  gameObject()->SetLayer(MainLoop::fireLayer);
  if (Rigidbody* body = rb.Get()) body->SetUseGravity(true);
  ReturnFromPool();
  programRemoveFireBallIfNeeded();
}

void Ball::ReturnFromPool() {
  // Every pending delayed call of this ball, a pending return to the pool among them.
  CancelInvoke();
  if (Rigidbody* body = rb.Get()) {
    body->SetDetectCollisions(true);
    body->SetIsKinematic(false);
  }
}

void Ball::BackToPool(float delayForTrail) {
  killInvinsibleTween();
  if (Image* image = img.Get()) image->SetEnabled(false);
  if (Rigidbody* body = rb.Get()) {
    body->SetDetectCollisions(false);
    body->SetIsKinematic(true);
  }
  if (delayForTrail > 0) Invoke("BackToPoolNow_coroutine", delayForTrail);
  else BackToPoolNow_coroutine();
}

void Ball::BackToPoolNow_coroutine() {
  // A resting ball keeps nothing pending: no off-screen test, no launch, no second return.
  CancelInvoke();
  showTrail(false);
  Tweens::KillTarget(transform());  // a fire ball's spin, for one
  DestroyPoolInstance();
}

void Ball::showNow(bool show) {
  if (Image* image = img.Get()) image->SetEnabled(show);
  if (Collider* c = col.Get()) c->SetEnabled(show);
}

void Ball::setBallColor(Color color) {
  if (Image* image = img.Get()) image->color = color;
  setTrailColor(color);
}

void Ball::showTrail(bool show) {
  GameObject* t = trail.Get();
  if (!t) return;
  if (show)
    if (TrailRenderer* renderer = t->GetComponent<TrailRenderer>()) renderer->Clear();
  t->SetActive(show);
}

void Ball::setTrailColor(Color color) {
  GameObject* t = trail.Get();
  TrailRenderer* renderer = t ? t->GetComponent<TrailRenderer>() : nullptr;
  if (!renderer) return;
  renderer->colorGradient.SetKeys({{color, 0}, {Color::Clear(), 1}}, {{1, 0}, {0, 1}});
}

void Ball::doInvinsibleAnim(int i) {
  if (invinsibleAnimInProgress) stopInvinsibleAnim();
  LookUpParts();
  Image* image = img.Get();
  if (!image) return;  // nothing to colour: no cycle is marked as running
  BallManager* manager = BallManager::Instance();
  if (!manager) return;
  invinsibleAnimInProgress = true;
  image->material = manager->InvinsibleMat;
  invinsibleCycle = manager->cycles.Start(*image, i);
  setTrailColor(Color(0, 0, 1, 1));
}

void Ball::killInvinsibleTween() {
  if (invinsibleCycle != InvincibleCycles::kNone)
    if (BallManager* manager = BallManager::Instance()) manager->cycles.Stop(invinsibleCycle, img.Get());
  invinsibleCycle = InvincibleCycles::kNone;
  // Whatever killed it (a role, the pool), the cycle no longer runs, so a later stop must not
  // dress the ball again.
  invinsibleAnimInProgress = false;
}

void Ball::stopInvinsibleAnim() {
  if (!invinsibleAnimInProgress) return;
  killInvinsibleTween();
  // The role setters put back the role's colour and the plain material.
  if (type == BallType::MainBall) setAsMainBall();
  else if (type == BallType::Default) setAsDefaultBall();
  invinsibleAnimInProgress = false;
}

void Ball::removeTrail() {
  if (GameObject* t = trail.Get()) Destroy(t);
  trail.Reset();
}

}  // namespace korvane
