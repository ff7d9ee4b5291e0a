#pragma once
// A ball shown in the shop and not in play: the short chain of a cell's preview, in the
// cell's skin, swaying sideways in a wave, and the ball beside the wallet, in the skin in
// use. Its role comes from its template.
#include "snake/ball.h"

namespace korvane {

class BallDemo : public Ball {
  KORVANE_COMPONENT(BallDemo)
 public:
  bool withDanceAnim = true;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Dance();
};

}  // namespace korvane
