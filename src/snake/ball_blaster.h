#pragma once
// A launcher of its own: placed in a scene, it fires a volley of `number` fire balls every
// `speed` seconds from the snake that owns the current head, with no auto-fire involved.
#include <cstdint>

#include "platform/core/component.h"

namespace korvane {

class BallBlaster : public Component {
  KORVANE_COMPONENT(BallBlaster)
  KORVANE_METHODS(BallBlaster, KORVANE_METHOD(BallBlaster, fireNow))

 public:
  int32_t number = 60;  // balls per volley; 0 or less fires nothing
  float speed = 1;      // seconds between volleys

  void fireNow();

 protected:
  void Start() override;
};

}  // namespace korvane
