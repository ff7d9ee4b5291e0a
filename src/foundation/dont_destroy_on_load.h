#pragma once
// Marks its scene object as kept across scene loads, at creation.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace korvane {

class DontDestroyOnLoad : public Component {
  KORVANE_COMPONENT(DontDestroyOnLoad)

 protected:
  void Awake() override { gameObject()->SetDontDestroyOnLoad(true); }
};

}  // namespace korvane
