/*
 * Records lifecycle calls as text and compares them with the exact order the engine should
 * produce. Components append to one shared list as the engine calls them, and tests clear it to
 * leave setup calls out of the comparison. Frames are stepped by hand with chosen durations, which
 * decides whether a physics step falls within them. Destruction is checked through references,
 * since Destroy only marks an object until the frame ends. The last tests cover transforms:
 * reparenting, sibling order and cycles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace korvane {
namespace {

// Shared by the components below and not tied to a fixture, so SetUp must empty it or one test's
// calls would leak into the next.
std::vector<std::string> gCalls;

// Appends "label.Method" for each callback, so one comparison checks both which calls were made
// and their order across several components.
class Recorder : public Component {
  KORVANE_COMPONENT(Recorder)
 public:
  std::string label = "r";

 protected:
  void Awake() override { gCalls.push_back(label + ".Awake"); }
  void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
  void Start() override { gCalls.push_back(label + ".Start"); }
  void Update() override { gCalls.push_back(label + ".Update"); }
  void LateUpdate() override { gCalls.push_back(label + ".LateUpdate"); }
  void FixedUpdate() override { gCalls.push_back(label + ".FixedUpdate"); }
  void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

// On an active object Awake and OnEnable are logged under the default "r", so tests that compare
// whole lists clear them after setup.
Recorder* AddRecorder(GameObject* o, std::string label) {
  // Awake runs inside AddComponent, before the label could be set; label the template way.
  auto* r = o->AddComponent<Recorder>();
  r->label = std::move(label);
  return r;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  Engine engine;
};

TEST_F(LifecycleTest, FirstFrameRunsStartThenFixedThenUpdateThenLate) {
  GameObject* o = GameObject::Create("a");
  AddRecorder(o, "a");
  gCalls.clear();
  engine.Frame(0.02f);  // exactly one physics step
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  gCalls.clear();
  engine.Frame(0.01f);  // no step in a short frame
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

// The engine visits each frame only the classes with a per-frame call: one inherited from a base
// between the class and Component counts, and the order of creation holds across the lists.
class Stepper : public Component {
 protected:
  void FixedUpdate() override { gCalls.push_back(std::string(TypeName()) + ".FixedUpdate"); }
};
// Overrides only Update itself; its FixedUpdate comes from Stepper, so looking at this class's own
// overrides alone would miss the physics call.
class InheritsStep final : public Stepper {
  KORVANE_COMPONENT(InheritsStep)
 protected:
  void Update() override { gCalls.push_back("InheritsStep.Update"); }
};
// Overrides no per-frame callback, so its hook mask must be 0 and it must not appear in the frame
// lists.
class NoFrameCalls final : public Component {
  KORVANE_COMPONENT(NoFrameCalls)
};

TEST_F(LifecycleTest, PerFrameCallsReachExactlyTheClassesThatHaveThem) {
  GameObject* o = GameObject::Create("a");
  AddRecorder(o, "first");
  o->AddComponent<NoFrameCalls>();
  o->AddComponent<InheritsStep>();
  AddRecorder(o, "last");
  EXPECT_EQ(o->GetComponent<NoFrameCalls>()->FrameHooks(), 0);
  gCalls.clear();
  engine.Frame(0.02f);
  // Calls are grouped by phase, and within a phase follow the order in which the components were
  // added. InheritsStep shows up only in the two phases it has.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first.Start", "last.Start", "first.FixedUpdate", "InheritsStep.FixedUpdate",
                                              "last.FixedUpdate", "first.Update", "InheritsStep.Update", "last.Update",
                                              "first.LateUpdate", "last.LateUpdate"}));
  // Gone from every list it was on.
  Destroy(o->GetComponent<InheritsStep>());
  // Destruction waits for the end of this frame, so the component may still be called during it;
  // the list is cleared and a second frame shows the result.
  engine.Frame(0.02f);
  gCalls.clear();
  engine.Frame(0.02f);
  // Start is absent because both recorders had theirs in the first frame.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first.FixedUpdate", "last.FixedUpdate", "first.Update", "last.Update",
                                              "first.LateUpdate", "last.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectIsFirstActive) {
  GameObject* parent = GameObject::Create("p");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("c");
  child->transform().SetParent(&parent->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  // Added under an inactive parent, so Awake is held back, which also leaves time to set the label
  // before anything is logged.
  Recorder* r = child->AddComponent<Recorder>();
  EXPECT_TRUE(gCalls.empty());
  r->label = "c";
  parent->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, SwitchingAParentOffDisablesTheSubtreeAndOnEnablesItAgain) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform().SetParent(&parent->transform());
  AddRecorder(parent, "p");
  Recorder* c = AddRecorder(child, "c");
  c->SetEnabled(false);  // a disabled component stays quiet through both switches
  AddRecorder(child, "c2");
  engine.Frame(0.01f);
  gCalls.clear();

  parent->SetActive(false);
  // Parent before child, and nothing for "c", which was already disabled and so had no enabled
  // state to leave.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnDisable", "c2.OnDisable"}));
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is unchanged; only its place under an inactive parent switches it off.
  EXPECT_TRUE(child->activeSelf());
  gCalls.clear();
  engine.Frame(0.01f);
  EXPECT_TRUE(gCalls.empty());

  parent->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnEnable", "c2.OnEnable"}));
}

TEST_F(LifecycleTest, StartWaitsForTheFirstEnable) {
  GameObject* o = GameObject::Create("a");
  Recorder* r = AddRecorder(o, "a");
  // Disabled before any frame has run, so Start is still owed and must wait until the component is
  // enabled again.
  r->SetEnabled(false);
  engine.Frame(0.01f);
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.Start"), 0);
  r->SetEnabled(true);
  gCalls.clear();
  engine.Frame(0.01f);  // the clock reaches 0.02 s: one physics step, after Start
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform().SetParent(&parent->transform());
  AddRecorder(parent, "p");
  AddRecorder(child, "c");
  Ref<GameObject> refParent = parent;
  Ref<Transform> refChildTransform = &child->transform();
  engine.Frame(0.01f);
  gCalls.clear();

  Destroy(parent);
  EXPECT_TRUE(refParent);  // still there until the frame ends
  // Destroy itself triggers no callbacks; OnDisable and OnDestroy both wait for the end of the
  // frame.
  EXPECT_EQ(gCalls.size(), 0u);
  engine.Frame(0.01f);
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChildTransform);
  // The whole subtree is disabled before any of it is destroyed, parent first in both passes.
  // Updates are missing from the list, so objects marked for destruction are not updated in their
  // last frame.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  // Destroying the parent also removed the child; nothing was destroyed separately.
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObject) {
  GameObject* o = GameObject::Create("a");
  Recorder* r = AddRecorder(o, "a");
  Ref<Recorder> ref = r;
  Destroy(r);
  engine.Frame(0.01f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.Update"), 0);
}

// Slots are reused, so an index alone does not identify an object. The old reference shares b's
// index and must still read as empty, or it would silently point at a stranger.
TEST_F(LifecycleTest, AReusedSlotDoesNotReviveAnOldReference) {
  GameObject* a = GameObject::Create("a");
  Ref<GameObject> old = a;
  Destroy(a);
  engine.Frame(0.01f);
  GameObject* b = GameObject::Create("b");  // takes the freed slot
  EXPECT_EQ(b->Handle().index, old.Handle().index);
  EXPECT_FALSE(old);
  EXPECT_NE(old.Get(), b);
}

// Unlike slot indices, instance ids are not handed out again, even when the new object takes the
// freed slot.
TEST_F(LifecycleTest, InstanceIdsAreUniqueAndNeverReused) {
  GameObject* a = GameObject::Create("a");
  int idA = a->GetInstanceID();
  Destroy(a);
  engine.Frame(0.01f);
  GameObject* b = GameObject::Create("b");
  EXPECT_NE(b->GetInstanceID(), idA);
}

// A component that destroys another in OnDestroy: the cascade drains in the same flush.
class Chain : public Component {
  KORVANE_COMPONENT(Chain)
 public:
  Ref<GameObject> next;

 protected:
  void OnDestroy() override {
    // The target may already be gone, so the reference is tested before it is used.
    if (next) Destroy(next.Get());
  }
};

// b is marked only while a is being torn down at the end of the frame. A flush that handled just
// the objects marked beforehand would leave b alive after this one frame.
TEST_F(LifecycleTest, DestructionCascadesInOneFlush) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->AddComponent<Chain>()->next = b;
  Ref<GameObject> rb = b;
  Destroy(a);
  engine.Frame(0.01f);
  EXPECT_FALSE(rb);
}

TEST_F(LifecycleTest, TransformKeepsWorldValuesWhenReparented) {
  GameObject* p = GameObject::Create("p");
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalScale({2, 2, 2});
  p->transform().SetLocalEulerAngles({0, 0, 90});
  GameObject* c = GameObject::Create("c");
  c->transform().SetPosition({10, 4, 0});
  // `true` keeps the world position, so the local one is worked out anew: (10, 4) less the
  // parent's (10, 0) is (0, 4), turned back by 90° is (4, 0), and halved by the scale of 2 is (2,
  // 0).
  c->transform().SetParent(&p->transform(), true);
  Vector3 world = c->transform().position();
  EXPECT_NEAR(world.x, 10, 1e-4);
  EXPECT_NEAR(world.y, 4, 1e-4);
  Vector3 local = c->transform().localPosition();
  EXPECT_NEAR(local.x, 2, 1e-4);  // 4 up, rotated back by 90° and halved
  EXPECT_NEAR(local.y, 0, 1e-4);
  // `false` keeps the local position instead, so without a parent the local x of 2 becomes the
  // world x.
  c->transform().SetParent(nullptr, false);
  EXPECT_NEAR(c->transform().position().x, 2, 1e-4);
}

TEST_F(LifecycleTest, SiblingOrderAndCyclesAreGuarded) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform().SetParent(&p->transform());
  b->transform().SetParent(&p->transform());
  // Moves b ahead of a, which shifts a from index 0 to 1.
  b->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &b->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  // a is already a child of p, so accepting this would make each the other's ancestor, and a walk
  // up the parents would never end.
  p->transform().SetParent(&a->transform());  // would be a cycle: refused
  EXPECT_EQ(p->transform().parent(), nullptr);
}

}  // namespace
}  // namespace korvane
