#include "snake/ball_manager.h"

#include <algorithm>

#include "snake/ball.h"

namespace korvane {
namespace {

// The callback the head's pool return runs. A named type, so that it can be found on the
// ball's callback list and taken off again; plain handles, so that storing it allocates
// nothing. It acts only while its ball is still the head: it cannot take itself off the list
// while the list runs it, so a ball may carry it a little longer than it is the head.
struct ForgetMainBall {
  ObjectHandle manager;
  ObjectHandle ball;
  void operator()() const {
    auto* m = static_cast<BallManager*>(Object::Resolve(manager));
    if (m && m->RememberedHead() == Object::Resolve(ball)) m->OnDestroyMainBall();
  }
};

bool IsRegistered(const std::function<void()>& f) { return f.target<ForgetMainBall>() != nullptr; }

void Unregister(Ball& ball) { std::erase_if(ball.onDestroyPoolInstance, IsRegistered); }

}  // namespace

void BallManager::Awake() {
  if (!RegisterInstance(this)) return;
  currentFireColor = Color::White();
  cycles.Attach(*this);
}

void BallManager::OnDestroy() { ReleaseInstance(this); }

Ball* BallManager::MainBall() const {
  Ball* ball = mainBall.Get();
  return ball && !ball->PoolInstanceIsDestroyed() ? ball : nullptr;
}

void BallManager::SetMainBall(Ball* ball) {
  if (mainBall.Get() == ball) return;
  if (Ball* old = mainBall.Get()) Unregister(*old);
  mainBall = ball;
  if (!ball) return;
  Unregister(*ball);  // left from an earlier turn as the head
  ball->onDestroyPoolInstance.push_back(ForgetMainBall{Handle(), ball->Handle()});
}

void BallManager::OnDestroyMainBall() { mainBall.Reset(); }

}  // namespace korvane
