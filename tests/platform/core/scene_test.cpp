/*
 * Runs scene changes through a real Engine: LoadScene only files a request, and the next Frame
 * drops the old objects and calls the registered builder. The builder counts its runs in gBuilt,
 * which shows when a load really happened.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

int gBuilt = 0;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A global outlives the fixture, so the count has to start again for each test.
    gBuilt = 0;
    engine.RegisterScene("main", [] {
      ++gBuilt;
      GameObject::Create("level");
    });
  }
  Engine engine;
};

TEST_F(SceneTest, LoadingHappensAtTheStartOfTheNextFrameAndKeepsMarkedObjects) {
  GameObject* kept = GameObject::Create("PersistantSingletons");
  kept->SetDontDestroyOnLoad(true);
  GameObject* child = GameObject::Create("profile");
  // Only the parent is marked; the child has to survive through it.
  child->transform().SetParent(&kept->transform());
  // A Ref turns false when its object is destroyed, where a raw pointer would dangle.
  Ref<GameObject> keptRef = kept, childRef = child;

  engine.LoadScene("main");
  EXPECT_EQ(gBuilt, 0);
  engine.Frame(0.01f);
  EXPECT_EQ(gBuilt, 1);
  Ref<GameObject> level = engine.Find("level");
  ASSERT_TRUE(level);

  engine.LoadScene("main");
  engine.Frame(0.01f);
  EXPECT_EQ(gBuilt, 2);
  EXPECT_FALSE(level);  // the old scene's object is gone
  EXPECT_TRUE(engine.Find("level"));
  EXPECT_TRUE(keptRef);
  EXPECT_TRUE(childRef);
  EXPECT_EQ(engine.sceneLoadCount(), 2);
  EXPECT_EQ(engine.activeSceneName(), "main");
}

TEST_F(SceneTest, AnUnknownSceneIsAnErrorAndLeavesTheSceneAlone) {
  Ref<GameObject> o = GameObject::Create("x");
  LogCapture log;
  engine.LoadScene("missing");
  engine.Frame(0.01f);
  EXPECT_EQ(log.Count(LogLevel::Error, "missing"), 1);
  EXPECT_TRUE(o);
}

TEST(StaticResets, RunEveryRegisteredReset) {
  // Static, so the captureless lambda can reach it and it stays valid as long as the registration.
  static int classWide = 5;
  Engine::RegisterStaticReset([] { classWide = 0; });
  Engine::ResetStatics();
  EXPECT_EQ(classWide, 0);
}

}  // namespace
}  // namespace korvane
