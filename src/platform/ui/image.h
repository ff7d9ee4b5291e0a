#pragma once
// A UI image: a sprite stretched over the element's rectangle and tinted by `color`. Sliced
// images keep the sprite's border at its size (rounded buttons of any size); filled images
// show only `fillAmount` of the sprite (progress bars). Without a sprite it is a plain
// rectangle of its colour.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace korvane {

class Image : public Graphic {
  KORVANE_COMPONENT(Image)
 public:
  DrawRole drawRole() const override { return DrawRole::Image; }
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical };  // from the left, from the bottom

  Ref<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;  // 0..1, used by Filled images
  bool preserveAspect = false;  // Simple images: fit the sprite's aspect inside the rectangle
};

}  // namespace korvane
