#pragma once
// The wallet: the profile's money, paid the run's score when a run ends and charged the shop's
// prices, never below 0. At creation it also sets up the profile's shop list on the first run
// and restores the skin in use.
#include <cstdint>

#include "platform/core/component.h"

namespace korvane {

class PlayerManager : public Component {
  KORVANE_COMPONENT(PlayerManager)
 public:
  static constexpr int kShopSize = 60;

  // The registered instance; null when none is registered or it has been destroyed.
  static PlayerManager* Instance() { return instance.Get(); }

  // money += delta, kept within 0 and the largest 32-bit number, then the profile is saved.
  void updateMoney(int delta);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline Ref<PlayerManager> instance;
};

}  // namespace korvane
