#pragma once
// A UI image: a sprite tinted by a colour, optionally filled only in part (progress bars).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace korvane {

class Image : public Component {
  KORVANE_COMPONENT(Image)
 public:
  Ref<Sprite> sprite;
  Color color = Color::White();
  float fillAmount = 1;  // 0..1
};

}  // namespace korvane
