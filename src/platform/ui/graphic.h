#pragma once
// What UI images and texts share: a colour, an optional material, and whether the element
// catches the pointer (a raycast target) or lets it through to what lies below.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"

namespace korvane {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  Ref<Material> material;  // optional: "_Color" tint and blend mode
  // The state colour of the button that targets this graphic (pressed, disabled, ...),
  // multiplied into `color` when drawn; the button keeps it up to date.
  Color stateTint = Color::White();
};

}  // namespace korvane
