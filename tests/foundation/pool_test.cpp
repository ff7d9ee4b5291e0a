/*
 * Follows pooled objects from the first filling of a pool through being taken, returned and taken
 * again. MakePool sets up a pool with a template, CreatePoolInstance hands out a copy, and
 * DestroyPoolInstance on the copy puts it back to rest. Two numbers tell the state: size counts
 * the copies made, in use or not, and restingCount those waiting to be handed out. Warming and
 * real destruction happen as the engine runs frames, so those tests call Frame before they look.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/pool.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

class Item : public PoolInstance {
  KORVANE_COMPONENT(Item)
 public:
  // Counts real returns through the hook, so a test can tell them from calls that found the object
  // already resting.
  int returns = 0;
  void OnDestroy_Pool() override { ++returns; }
};

class ItemPool : public Pool<Item> {
  KORVANE_COMPONENT(ItemPool)
};

class PoolTest : public ::testing::Test {
 protected:
  // The pool object is created switched off so that its fields are set before Awake fills it.
  ItemPool* MakePool(int size) {
    GameObject* holder = GameObject::Create("pool");
    holder->SetActive(false);
    GameObject* model = GameObject::Create("item");
    model->transform().SetParent(&holder->transform());
    auto* p = holder->AddComponent<ItemPool>();
    p->model = model->AddComponent<Item>();
    p->size = size;
    holder->SetActive(true);
    return p;
  }
  Engine engine;
  GameObject* container = GameObject::Create("container");
};

TEST_F(PoolTest, StartsWithSizeRestingCopiesAndGrowsOnDemand) {
  ItemPool* pool = MakePool(3);
  EXPECT_EQ(pool->restingCount(), 3);
  EXPECT_FALSE(pool->model->gameObject()->activeSelf());
  std::vector<Item*> taken;
  // Three copies are resting, so the fourth request makes one more and size goes from 3 to 4.
  for (int i = 0; i < 4; ++i) taken.push_back(pool->CreatePoolInstance());
  EXPECT_EQ(pool->size, 4);
  EXPECT_EQ(pool->restingCount(), 0);
  for (Item* it : taken) {
    // The template is switched off and kept for copying; it is not itself handed out.
    EXPECT_NE(it, pool->model.Get());
    EXPECT_FALSE(it->PoolInstanceIsDestroyed());
    EXPECT_TRUE(it->CanDestroy());
    EXPECT_EQ(it->GetPool(), pool);
  }
}

TEST_F(PoolTest, AWarmSizeIsReachedAFewCopiesAFrameAndNoFurther) {
  ItemPool* pool = MakePool(2);
  // The goal lies two full frames of warming and a remainder of 5 above the 2 copies made at the
  // start, so it is reached in the third frame. A fourth frame then shows that warming stops
  // there.
  pool->warmSize = 2 + 2 * ItemPool::kWarmCopiesPerFrame + 5;
  EXPECT_EQ(pool->restingCount(), 2) << "the first frame is not kept waiting";
  engine.Frame(1.0f / 60);
  EXPECT_EQ(pool->size, 2 + ItemPool::kWarmCopiesPerFrame);
  // Taken meanwhile: handed out from what is ready, and warming goes on.
  Item* taken = pool->CreatePoolInstance();
  engine.Frame(1.0f / 60);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(pool->size, pool->warmSize);
  // One copy is in use, and it still counts towards size. Warming therefore does not make an extra
  // copy to replace it.
  EXPECT_EQ(pool->restingCount(), pool->warmSize - 1);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(pool->size, pool->warmSize);
  EXPECT_FALSE(taken->PoolInstanceIsDestroyed()) << "still in use";
  // A pool that outgrew its warm size by demand makes nothing more.
  std::vector<Item*> more;
  // Only warmSize - 1 copies are resting, so the last request of this loop has to make a new one
  // and takes size past warmSize.
  for (int i = 0; i < pool->warmSize; ++i) more.push_back(pool->CreatePoolInstance());
  const int grown = pool->size;
  engine.Frame(1.0f / 60);
  EXPECT_EQ(pool->size, grown);
}

TEST_F(PoolTest, ReturnsAreLastInFirstOutAndNeverPushedTwice) {
  ItemPool* pool = MakePool(0);
  Item* a = pool->CreatePoolInstance();
  Item* b = pool->CreatePoolInstance();
  int callbacks = 0;
  a->onDestroyPoolInstance.push_back([&] { ++callbacks; });
  a->gameObject()->SetActive(true);
  a->transform().SetLocalPosition({3, 4, 0});
  a->DestroyPoolInstance();
  a->DestroyPoolInstance();  // already resting: no second push, callbacks run again
  EXPECT_EQ(callbacks, 2);
  // The callbacks ran twice but the hook only once, as the second call found the object already at
  // rest. Pushed twice, it could be handed out to two users at once.
  EXPECT_EQ(a->returns, 1);
  EXPECT_EQ(pool->restingCount(), 1);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform().localPosition(), Vector3::Zero());
  b->DestroyPoolInstance();
  // b was returned last, so it comes out first, and a follows.
  EXPECT_EQ(pool->CreatePoolInstance(), b);
  EXPECT_EQ(pool->CreatePoolInstance(), a);
}

TEST_F(PoolTest, TheTemplateCannotBeReturnedAndCopiesDoNotInheritItsFlags) {
  ItemPool* pool = MakePool(1);
  int before = pool->restingCount();
  // Both ways of returning are tried on the template, through the object and through the pool, and
  // neither may add to the resting copies.
  pool->model->DestroyPoolInstance();
  pool->DestroyPoolInstance(pool->model.Get());
  EXPECT_EQ(pool->restingCount(), before);
  EXPECT_FALSE(pool->model->CanDestroy());
  Item* copy = pool->CreatePoolInstance();
  EXPECT_TRUE(copy->CanDestroy());
}

TEST_F(PoolTest, AReturnKeepsTheParentUnlessRestoredFirst) {
  ItemPool* pool = MakePool(2);
  Item* a = pool->CreatePoolInstance();
  Item* b = pool->CreatePoolInstance();
  for (Item* it : {a, b}) it->transform().SetParent(&container->transform(), false);
  a->DestroyPoolInstance();
  EXPECT_EQ(a->transform().parent(), &container->transform());
  // Restoring has to come before the return, since the return itself leaves the object under
  // whatever parent it has, as a shows.
  b->RestoreParentBeforeDestroyPoolInstance();
  b->DestroyPoolInstance();
  EXPECT_EQ(b->transform().parent(), &pool->transform());
}

TEST_F(PoolTest, AnObjectWithoutAPoolIsDestroyedInstead) {
  Item* loose = GameObject::Create("loose")->AddComponent<Item>();
  // The Ref notices that its object is gone, whereas the plain pointer must not be used once the
  // frame has run.
  Ref<Item> ref = loose;
  loose->DestroyPoolInstance();
  engine.Frame(0.01f);
  EXPECT_FALSE(ref);
}

TEST_F(PoolTest, PoppingAnObjectInUseLogsAndHandsItOut) {
  ItemPool* pool = MakePool(1);
  Item* a = pool->CreatePoolInstance();
  a->gameObject()->SetActive(true);
  a->DestroyPoolInstance();
  // The object is still among the resting copies, but its flag now says that it is in use. The
  // pool reports the mismatch and still hands the object out, so the caller gets a usable result.
  a->SetPoolInstanceIsDestroyed(false);  // corrupted bookkeeping
  LogCapture log;
  EXPECT_EQ(pool->CreatePoolInstance(), a);
  EXPECT_EQ(log.Count(LogLevel::Error, "Pop an active object : "), 1);
}

}  // namespace
}  // namespace korvane
