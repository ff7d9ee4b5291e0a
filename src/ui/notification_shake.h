#pragma once
// The badge that tells the player a new skin has become affordable: it grows in with a
// bounce, swings now and then while it shows, and opens the shop when clicked.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_action.h"

namespace korvane {

class NotificationShake : public Component {
  KORVANE_COMPONENT(NotificationShake)
 public:
  Ref<Text> NewText;  // the badge's label, shown while it shakes
  float RotateValue = 10;         // degrees of a swing
  float RotateTime = 0.5f;        // seconds of a swing
  float TimeGapAfterRotate = 0.2f;
  float StartDelay = 0.2f;

  // The skin index the badge announces; -1 for none. Set by the shop.
  static inline int32_t shownForIndex = -1;

  // What a click opens (the session's direct way into the shop), connected by the scene.
  UIAction OpenShop;

  // Records the announced skin as seen, then opens the shop.
  void OnClick();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace korvane
