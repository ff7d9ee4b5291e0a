/*
 * Builds small object trees, clones them through a component, and checks what the copy shares with
 * its template. References into the cloned tree must point at the matching parts of the copy,
 * while references to anything outside it stay as they were. The other tests follow activity: a
 * copy wakes only once it is active in the hierarchy.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"

namespace korvane {
namespace {

// Has one field for each kind of reference that cloning must handle, plus a plain value and a
// record of whether Awake ran.
class Holder : public Component {
  KORVANE_COMPONENT(Holder)
 public:
  int value = 0;
  Ref<GameObject> inside;    // points into the template's own tree
  Ref<GameObject> outside;   // points elsewhere in the scene
  Ref<Holder> sibling;       // a component of the tree
  Ref<Transform> child;
  std::vector<Ref<GameObject>> list;
  bool awoken = false;  // not copied: a copy must wake on its own

 protected:
  void Awake() override { awoken = true; }

 public:
  Holder() = default;
  // Written out so that `awoken` keeps its default of false. A field added to this class must be
  // listed here too, or copies will lose its value.
  Holder(const Holder& o)
      : Component(o), value(o.value), inside(o.inside), outside(o.outside), sibling(o.sibling), child(o.child),
        list(o.list) {}
};

class InstantiateTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(InstantiateTest, CopiesTheTreeAndRemapsReferencesIntoIt) {
  GameObject* world = GameObject::Create("world");
  GameObject* root = GameObject::Create("ball");
  root->SetTag("Ball");
  root->SetLayer(3);
  root->transform().SetLocalPosition({1, 2, 0});
  GameObject* child = GameObject::Create("trail");
  child->transform().SetParent(&root->transform());
  Holder* h = root->AddComponent<Holder>();
  Holder* hc = child->AddComponent<Holder>();
  h->value = 7;
  h->inside = child;
  h->outside = world;
  h->sibling = hc;
  h->child = &child->transform();
  // One entry inside the tree and one outside, so the list shows that remapping is decided per
  // element.
  h->list = {child, world};
  // A reference from child up to root: the copied child must end up pointing at the copied root,
  // not the template's.
  hc->inside = root;

  Holder* copy = Instantiate(*h);
  ASSERT_NE(copy, nullptr);
  GameObject* croot = copy->gameObject();
  EXPECT_NE(croot, root);
  // Only the root's name gains the suffix; the child keeps "trail".
  EXPECT_EQ(croot->name(), "ball(Clone)");
  EXPECT_EQ(croot->tag(), "Ball");
  EXPECT_EQ(croot->layer(), 3);
  EXPECT_EQ(croot->transform().localPosition(), (Vector3{1, 2, 0}));
  ASSERT_EQ(croot->transform().childCount(), 1);
  GameObject* cchild = croot->transform().GetChild(0)->gameObject();
  EXPECT_EQ(cchild->name(), "trail");

  EXPECT_EQ(copy->value, 7);
  EXPECT_EQ(copy->inside.Get(), cchild);
  EXPECT_EQ(copy->outside.Get(), world);
  // The copied child's own Holder, found through the copied tree, so a reference still aimed at
  // the template would fail.
  EXPECT_EQ(copy->sibling.Get(), cchild->GetComponent<Holder>());
  EXPECT_EQ(copy->child.Get(), &cchild->transform());
  EXPECT_EQ(copy->list[0].Get(), cchild);
  EXPECT_EQ(copy->list[1].Get(), world);
  EXPECT_EQ(cchild->GetComponent<Holder>()->inside.Get(), croot);
  // The template is untouched.
  EXPECT_EQ(h->inside.Get(), child);
  EXPECT_TRUE(copy->awoken);
  EXPECT_NE(copy->GetInstanceID(), h->GetInstanceID());
}

TEST_F(InstantiateTest, AnInactiveTemplateGivesAnInactiveCopyThatAwakesWhenSwitchedOn) {
  GameObject* pool = GameObject::Create("pool");
  GameObject* model = GameObject::Create("model");
  Holder* h = model->AddComponent<Holder>();
  // Switched off after the component was added, so the template itself has already woken. The
  // copy's false flag therefore shows that the state was not carried over.
  model->SetActive(false);
  Holder* copy = Instantiate(*h, &pool->transform());
  EXPECT_EQ(copy->gameObject()->transform().parent(), &pool->transform());
  EXPECT_FALSE(copy->gameObject()->activeSelf());
  EXPECT_FALSE(copy->awoken);
  copy->gameObject()->SetActive(true);
  EXPECT_TRUE(copy->awoken);
}

TEST_F(InstantiateTest, ACopyUnderAnInactiveParentStaysAsleep) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* model = GameObject::Create("model");
  Holder* h = model->AddComponent<Holder>();
  Holder* copy = Instantiate(*h, &parent->transform());
  // The copy keeps its own active flag; only the parent holds it back, so it is inactive in the
  // hierarchy and Awake must not run.
  EXPECT_TRUE(copy->gameObject()->activeSelf());
  EXPECT_FALSE(copy->gameObject()->activeInHierarchy());
  EXPECT_FALSE(copy->awoken);
}

}  // namespace
}  // namespace korvane
