#pragma once
// The base of pickups with an effect of their own (bonus.h). Collection is by trigger; once
// touched the pickup shrinks away and returns to its pool.
#include "level/spawn_item.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"

namespace korvane {

class Collectible : public SpawnItem {
 public:
  Ref<Transform> top;  // a child at the pickup's top edge; its local height is the Extent
  bool fireSensible = false;

  static constexpr float ScaleDuration = 0.2f;

  float Extent() const override;
  void showNow(bool show);
  void scaleInAfterDelay(float delaySeconds);
  void Hit();
  void OnTriggerEnter(Collider& other) override;
  // What a collection by the snake does.
  virtual void onCollectedByPlayer() = 0;
  void BackToPoolAfterShrink() { DestroyPoolInstance(); }

 protected:
  void Awake() override;
  Ref<Collider> col;
  Ref<Image> img;
};

}  // namespace korvane
