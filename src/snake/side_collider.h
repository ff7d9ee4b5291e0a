#pragma once
// One side wall of the corridor: a head pressing against it is pushed back to the corridor's
// edge, the x computed at the first contact and kept for the rest of the scene.
#include <cstdint>

#include "platform/core/component.h"

namespace korvane {

enum class SideType : int32_t { Left = 0, Right = 1 };

class SideCollider : public Component {
  KORVANE_COMPONENT(SideCollider)

 public:
  SideType direction = SideType::Left;
  float borderPosX = 0;  // where the head's centre is pushed back to
  bool bumped = false;   // borderPosX has been computed

  void OnCollisionEnter(const Collision& collision) override { PushBack(collision); }
  void OnCollisionStay(const Collision& collision) override { PushBack(collision); }

 private:
  void PushBack(const Collision& collision);
};

}  // namespace korvane
