#pragma once
// A thin wall standing on a block line between two columns, up to the next block line.
#include "level/spawn_item.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/rect_transform.h"

namespace korvane {

class Bar : public SpawnItem {
  KORVANE_COMPONENT(Bar)
 public:
  Ref<BoxCollider> boxCollider;
  Ref<RectTransform> imageRect;

  float Height() const { return height; }
  void SetHeight(float h);
  float Width() const { return width; }
  void SetWidth(float w);
  // The picture takes the size in world units; the collider is a little shorter, so that
  // balls slide over the bar's ends.
  void OnSizeChange();
  float Extent() const override { return height / 2; }

 private:
  float height = 2.1f;
  float width = 0.16f;
};

}  // namespace korvane
