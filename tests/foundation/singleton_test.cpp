/*
 * Covers two ways of keeping one instance of a component. A SceneSingleton registers itself in
 * Awake, gives the place up in OnDestroy, and reads as null when nobody holds it. A
 * GenericSingleton is created by the first call to Instance if there is none, and a persistent one
 * outlives a scene load. In both, a later copy is removed with its object at a frame, so the tests
 * run frames before checking what is left.
 */
#include <gtest/gtest.h>

#include "foundation/generic_singleton.h"
#include "foundation/scene_singleton.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

class Factory : public Component, public SceneSingleton<Factory> {
  KORVANE_COMPONENT(Factory)
 public:
  bool filled = false;

 protected:
  void Awake() override {
    // A copy that fails to register leaves before its creation work, so filled tells whether that
    // work ran.
    if (!RegisterInstance(this)) return;
    filled = true;
  }
  void OnDestroy() override { ReleaseInstance(this); }
};

TEST(SceneSingleton, ASecondCopyWarnsOnceAndLosesItsWholeObject) {
  Engine engine;
  LogCapture log;
  Factory* first = GameObject::Create("f1")->AddComponent<Factory>();
  GameObject* second = GameObject::Create("f2");
  // The child shows that the duplicate's whole tree goes: after the frame the engine holds one
  // object, the first.
  GameObject::Create("child")->transform().SetParent(&second->transform());
  Factory* dup = second->AddComponent<Factory>();
  Ref<GameObject> secondRef = second;
  EXPECT_EQ(Factory::Instance(), first);
  EXPECT_TRUE(first->filled);
  EXPECT_FALSE(dup->filled);  // its own creation work was skipped
  EXPECT_EQ(log.Count(LogLevel::Warning, "A singleton can only be instantiated once!"), 1);
  engine.Frame(0.01f);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(engine.objectCount(), 1u);
  Destroy(first->gameObject());
  engine.Frame(0.01f);
  EXPECT_EQ(Factory::Instance(), nullptr);
}

TEST(SceneSingleton, ADestroyedRegistrationCountsAsMissing) {
  {
    Engine engine;
    GameObject::Create("f")->AddComponent<Factory>();
  }
  Engine engine;  // a new scene: the old registration points at a freed object
  EXPECT_EQ(Factory::Instance(), nullptr);
  Factory* f = GameObject::Create("f")->AddComponent<Factory>();
  // Being filled means that the new copy registered normally and was not turned away as a
  // duplicate of the old one.
  EXPECT_TRUE(f->filled);
  EXPECT_EQ(Factory::Instance(), f);
}

class Profile : public GenericSingleton<Profile> {
  KORVANE_COMPONENT(Profile)
 public:
  bool IsPersistant() const override { return true; }
  int loads = 0;

 protected:
  void Awake() override {
    // The base class must run first, because it decides whether this copy is a duplicate. Asking
    // earlier could count a load for a copy about to be deleted.
    GenericSingleton::Awake();
    if (!IsDuplicate()) ++loads;
  }
};

class Local : public GenericSingleton<Local> {
  KORVANE_COMPONENT(Local)
};

class GenericSingletonTest : public ::testing::Test {
 protected:
  // Instances are kept in static state that can outlast one test's engine, so it is cleared both
  // before and after each test.
  void SetUp() override { Engine::ResetStatics(); }
  void TearDown() override { Engine::ResetStatics(); }
  Engine engine;
};

TEST_F(GenericSingletonTest, InstanceCreatesExactlyOneObjectNamedAfterTheType) {
  Profile* p = Profile::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name(), "Profile");
  EXPECT_EQ(Profile::Instance(), p);
  EXPECT_EQ(p->transform().parent()->gameObject()->name(), "PersistantSingletons");
  EXPECT_TRUE(Profile::HasInstance());
  Local* l = Local::Instance();
  // Local does not override IsPersistant, so the default places it under the other parent.
  EXPECT_EQ(l->transform().parent()->gameObject()->name(), "NonPersistantSingletons");
}

TEST_F(GenericSingletonTest, APersistentInstanceSurvivesAReloadAndTheNewCopyDeletesItself) {
  engine.RegisterScene("main", [] { GameObject::Create("ProfileManager")->AddComponent<Profile>(); });
  engine.LoadScene("main");
  engine.Frame(0.01f);
  Profile* first = Profile::Instance();
  ASSERT_NE(first, nullptr);
  Ref<Profile> firstRef = first;
  EXPECT_EQ(first->loads, 1);

  LogCapture log;
  engine.LoadScene("main");
  // The scene loads during this frame, and the new copy finds the first one and logs its own
  // deletion. The next frame gives that deletion time to finish before the count.
  engine.Frame(0.01f);
  EXPECT_EQ(log.Count(LogLevel::Info, "Deleting duplicate ProfileManager"), 1);
  engine.Frame(0.01f);
  EXPECT_TRUE(firstRef);
  EXPECT_EQ(Profile::Instance(), first);
  std::vector<Profile*> all;
  engine.Find("PersistantSingletons")->GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(GenericSingletonTest, AfterQuitTheInstanceReadsAsDestroyed) {
  // The instance is created first, so that quitting has something to mark as destroyed.
  Profile::Instance();
  EXPECT_FALSE(Profile::IsDestroyed());
  engine.Quit();
  EXPECT_TRUE(Profile::IsDestroyed());
}

}  // namespace
}  // namespace korvane
