#pragma once
// A ball pickup: shows a number and adds that many balls to the snake that passes through
// it. Collection is by trigger; once touched it shrinks away and returns to its pool.
#include <cstdint>

#include "level/spawn_item.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace korvane {

class BallItem : public SpawnItem {
  KORVANE_COMPONENT(BallItem)
  KORVANE_METHODS(BallItem, KORVANE_METHOD(BallItem, BackToPoolAfterShrink))

 public:
  Ref<Transform> top;  // a child at the item's top edge; its local height is the Extent
  Ref<Text> valueTextComponent;
  Ref<Image> img;
  bool fireSensible = false;  // whether a fire ball takes it
  Vector2 initSizeDelta;
  bool given = false;  // the balls of this placement have been given

  static constexpr float ScaleDuration = 0.2f;

  int32_t Value() const { return value; }
  void SetValue(int32_t v);
  void OnValueChange();
  float Extent() const override;

  void showNow(bool show);
  // Hidden at once, then shown again after the delay, growing back to its present scale.
  void scaleInAfterDelay(float delaySeconds);
  // Touched: shrinks to nothing and returns to its pool when the shrink is over.
  void Hit();
  void OnTriggerEnter(Collider& other) override;
  void BackToPoolAfterShrink() { DestroyPoolInstance(); }

 protected:
  void Awake() override;

 private:
  int32_t value = 0;
  Ref<Collider> col;
};

}  // namespace korvane
