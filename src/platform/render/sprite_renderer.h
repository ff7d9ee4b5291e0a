#pragma once
// Draws a sprite in the world at its object's place: size = the sprite's world size × the
// object's scale, turned by its z rotation, tinted by `color`. Renderers draw in hierarchy
// order (a child after its parent, siblings in order) within each sortingOrder, lowest first.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"

namespace korvane {

class SpriteRenderer : public Component {
  KORVANE_COMPONENT(SpriteRenderer)
 public:
  DrawRole drawRole() const override { return DrawRole::Sprite; }
  Ref<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;
  Ref<Material> material;  // optional: "_Color" tint and blend mode
};

}  // namespace korvane
