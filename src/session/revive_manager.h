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

  void buyPackCelebration();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override { ReleaseInstance(this); }
};

}  // namespace korvane
