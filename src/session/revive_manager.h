#pragma once
// The revive area of the game-over screen: the `Buy` and `Watch` buttons, shown or hidden by
// the tier's switches, and the celebration of a life pack.
#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "session/revive_button.h"

namespace korvane {

class ReviveManager : public Component, public SceneSingleton<ReviveManager> {
  KORVANE_COMPONENT(ReviveManager)
 public:
  Ref<ReviveButton> buyButton, watchButton;
  // Where each button stands when both show, either side of the row's middle.
  float pairOffset = 225;

  void buyPackCelebration();

 protected:
  void Awake() override;
  void OnEnable() override;
  // Two buttons share the row; a lone one, the other hidden or spent, stands in its middle.
  void LateUpdate() override;
  void OnDestroy() override { ReleaseInstance(this); }
};

}  // namespace korvane
