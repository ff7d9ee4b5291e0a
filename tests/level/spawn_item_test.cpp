/*
 * Checks when placed level items return to their pool. The fixture builds a pool around a bare
 * item with a settable extent. The tests place items by height, run a frame and then ask which
 * copies went back, so the result depends on the item's height, its extent and the spawner's
 * window offset together.
 */
#include <gtest/gtest.h>

#include "foundation/pool.h"
#include "level/spawn_item.h"
#include "level_fixture.h"

namespace korvane::testing {
namespace {

class TestItem : public SpawnItem {
  KORVANE_COMPONENT(TestItem)
 public:
  float extent = 0.5f;
  float Extent() const override { return extent; }
};

class TestItemPool : public Pool<TestItem> {
  KORVANE_COMPONENT(TestItemPool)
};

class RecyclingTest : public LevelFixture {
 protected:
  RecyclingTest() {
    GameObject* holder = GameObject::Create("pool");
    // The holder stays inactive until the pool has its model, so the pool is first switched on
    // with the model already in place.
    holder->SetActive(false);
    GameObject* model = GameObject::Create("item");
    model->transform().SetParent(&holder->transform());
    pool = holder->AddComponent<TestItemPool>();
    pool->model = model->AddComponent<TestItem>();
    holder->SetActive(true);
  }
  TestItem* Place(float y) {
    TestItem* item = pool->CreatePoolInstance();
    item->gameObject()->SetActive(true);
    item->transform().SetPosition({0, y, 0});
    return item;
  }
  TestItemPool* pool;
};

// The generator sits at 0: the bottom of its window is at -12.
TEST_F(RecyclingTest, AnItemGoesBackOnceItsTopIsStrictlyBelowTheWindow) {
  TestItem* atBottom = Place(-12.5f);  // top exactly at the bottom
  // With an extent of 0.5 the top is at -12.1, just under the limit of -12.
  TestItem* below = Place(-12.6f);
  TestItem* above = Place(0);
  engine.Frame(0.05f);
  EXPECT_FALSE(atBottom->PoolInstanceIsDestroyed());
  EXPECT_TRUE(below->PoolInstanceIsDestroyed());
  EXPECT_FALSE(below->gameObject()->activeSelf());
  EXPECT_FALSE(above->PoolInstanceIsDestroyed());
  EXPECT_EQ(pool->restingCount(), 1);
}

TEST_F(RecyclingTest, NothingGoesBackWhileTheShopHoldsTheWindowOpen) {
  spawner->windowBottomOffset = -10000;
  TestItem* far = Place(-5000);
  engine.Frame(0.05f);
  EXPECT_FALSE(far->PoolInstanceIsDestroyed());
  // The item kept at -5000 is still tracked: with the usual offset back, the next frame returns
  // it.
  spawner->windowBottomOffset = spawner->windowBottomOffsetInitial;
  engine.Frame(0.05f);
  EXPECT_TRUE(far->PoolInstanceIsDestroyed());
}

}  // namespace
}  // namespace korvane::testing
