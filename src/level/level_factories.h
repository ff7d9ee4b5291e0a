#pragma once
// The pools of everything the level places, one factory per kind. A create takes an object
// from the pool, files it under the factory's container, readies it and switches it on.
#include "foundation/pool.h"
#include "foundation/scene_singleton.h"
#include "level/ball_item.h"
#include "level/bar.h"
#include "level/block.h"
#include "level/bonus.h"
#include "level/mixer.h"
#include "platform/core/transform.h"
#include "platform/tween/tweens.h"

namespace korvane {

// The shared steps; Item is the pooled kind, Self the factory.
template <typename Item, typename Self>
class LevelFactory : public Pool<Item>, public SceneSingleton<Self> {
 public:
  Ref<Transform> container;

 protected:
  void Awake() override {
    if (!SceneSingleton<Self>::RegisterInstance(static_cast<Self*>(this))) return;
    Pool<Item>::Awake();
  }
  void OnPoolGrown() override {
    if (Transform* parent = container.Get()) parent->ReserveChildren(static_cast<size_t>(this->size));
  }
  void OnDestroy() override { SceneSingleton<Self>::ReleaseInstance(static_cast<Self*>(this)); }

  // A pooled copy may come back mid-animation (a pickup that fell out of the window while
  // shrinking): its pending return and tweens are dropped and its scale is the template's.
  Item* Take() {
    Item* item = this->CreatePoolInstance();
    if (Transform* parent = container.Get()) item->transform().SetParent(parent, false);
    item->CancelInvoke();
    Tweens::KillTarget(item->transform());
    if (const Item* templ = this->model.Get()) item->transform().SetLocalScale(templ->transform().localScale());
    return item;
  }
};

class BlockFactory : public LevelFactory<Block, BlockFactory> {
  KORVANE_COMPONENT(BlockFactory)
 public:
  Block* CreateBlock();
};

class BarFactory : public LevelFactory<Bar, BarFactory> {
  KORVANE_COMPONENT(BarFactory)
 public:
  Bar* CreateBar();
};

class MixerFactory : public LevelFactory<Mixer, MixerFactory> {
  KORVANE_COMPONENT(MixerFactory)
 public:
  Mixer* CreateMixer();
};

class BallItemFactory : public LevelFactory<BallItem, BallItemFactory> {
  KORVANE_COMPONENT(BallItemFactory)
 public:
  BallItem* CreateBallItem();
};

class BonusFactory : public LevelFactory<Bonus, BonusFactory> {
  KORVANE_COMPONENT(BonusFactory)
 public:
  Bonus* CreateBonus(BonusType type);
  Bonus* CreateRandomBonus() { return CreateBonus(BonusType::Star); }
};

}  // namespace korvane
