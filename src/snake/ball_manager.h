#pragma once
// Knows the snake's current head and holds what all balls share: the colour of the next fire
// balls, the highlight colour of a block shown as a bomb and the star's ball material.
#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"
#include "snake/invincible_cycles.h"

namespace korvane {

class Ball;

class BallManager : public Component, public SceneSingleton<BallManager> {
  KORVANE_COMPONENT(BallManager)

 public:
  Color highlightColor = Color::White();
  Color currentFireColor = Color::White();  // the colour of the last block hit outside invincibility
  // The picture material of every ball while it cycles the star's colours; none draws it plainly.
  Ref<Material> InvinsibleMat;
  // Every ball's star colour cycle, on one clock run by this manager.
  InvincibleCycles cycles;

  // The head; none when there is none or when it has gone back to its pool.
  Ball* MainBall() const;
  void SetMainBall(Ball* ball);
  // Forgets the head; its pool return calls this.
  void OnDestroyMainBall();
  // The head as remembered, also after it went back to its pool.
  Ball* RememberedHead() const { return mainBall.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Ref<Ball> mainBall;
};

}  // namespace korvane
