/*
 * Calls small helpers for components, containers and callbacks directly and reads back what they
 * changed or returned. Tests that create game objects first declare an Engine, which must be there
 * for as long as the objects are used. Removal of objects takes effect at an engine frame, so one
 * test relies on an object still being readable after Destroy, while another runs a frame before
 * counting children.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/component_extensions.h"
#include "foundation/delegates_extensions.h"
#include "foundation/enumerator_extensions.h"
#include "platform/core/engine.h"

namespace korvane {
namespace {

namespace CE = ComponentExtensions;
namespace EE = EnumeratorExtensions;

TEST(ComponentExtensions, SetTextWritesOnlyAChange) {
  Engine engine;
  Text* t = GameObject::Create("label")->AddComponent<Text>();
  CE::SetText(t, 12);
  EXPECT_EQ(t->text(), "12");
  // The revision tells a skipped write from a rewrite with equal text; the text itself would look
  // the same in both cases.
  int rev = t->revision();
  CE::SetText(t, std::string("12"));
  EXPECT_EQ(t->revision(), rev);  // the same text is not rewritten
  CE::SetText(t, nullptr);
  EXPECT_EQ(t->text(), "");
  CE::SetText(t, 0.5f);
  EXPECT_EQ(t->text(), "0.5");
  CE::SetText(static_cast<Text*>(nullptr), 3);  // a missing text is fine
}

// Spaces around the number and a leading sign are accepted, but the whole text must be one
// integer, so "1.5" gives 0 and not 1. Overflow gives 0 as well instead of stopping at the limit:
// 2147483648 is one too large, while -2147483648 is exactly the smallest int32_t and is read.
TEST(ComponentExtensions, ToIntReadsDecimalsAndGivesZeroOtherwise) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {{"12", 12},       {" -7 ", -7}, {"+3", 3}, {"x1", 0}, {"", 0}, {"1.5", 0},
                        {"2147483648", 0}, {"-2147483648", INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(CE::ToInt(std::string_view(c.text)), c.expected) << c.text;
  // The cast selects the overload that takes a pointer, where a null string reads as 0.
  EXPECT_EQ(CE::ToInt(static_cast<const std::string*>(nullptr)), 0);
}

TEST(ComponentExtensions, SetAnchorMovesFirstThenAnchors) {
  Engine engine;
  RectTransform* r = GameObject::Create("panel")->AddComponent<RectTransform>();
  CE::SetAnchor(r, AnchorPresets::StretchAll, 10, -5);
  EXPECT_EQ(r->anchoredPosition, (Vector2{10, -5}));
  EXPECT_EQ(r->anchorMin, (Vector2{0, 0}));
  EXPECT_EQ(r->anchorMax, (Vector2{1, 1}));
  CE::SetAnchor(r, AnchorPresets::TopCenter, 0, 0);
  EXPECT_EQ(r->anchorMin, (Vector2{0.5f, 1}));
  // The anchors checked afterwards are still those of the TopCenter call above, which shows that
  // this preset leaves them alone.
  CE::SetAnchor(r, AnchorPresets::BottomStretch, 4, 4);  // only the position
  EXPECT_EQ(r->anchoredPosition, (Vector2{4, 4}));
  EXPECT_EQ(r->anchorMin, (Vector2{0.5f, 1}));
}

TEST(ComponentExtensions, ActivateTakesObjectsAndComponentsOnly) {
  Engine engine;
  GameObject* o = GameObject::Create("o");
  Text* t = o->AddComponent<Text>();
  // Switching a component off acts on the whole object that it sits on. A Texture is neither an
  // object nor a component, so it is refused with an exception, while null is ignored.
  CE::Deactivate(t);
  EXPECT_FALSE(o->activeSelf());
  CE::Activate(o);
  EXPECT_TRUE(o->activeSelf());
  CE::Activate(nullptr);
  Texture tex("t", 4, 4);
  EXPECT_THROW(CE::Activate(&tex), std::invalid_argument);
  Destroy(o);
  // No frame has run since Destroy, so the object can still be read. It was active before, and
  // staying active shows that the call was dropped.
  CE::Deactivate(t);  // its object is on the way out: nothing happens
  EXPECT_TRUE(o->activeSelf());
}

TEST(ComponentExtensions, AddChildPlacesASwitchedOnCopyAtTheParentsOrigin) {
  Engine engine;
  GameObject* parent = GameObject::Create("list");
  parent->SetLayer(5);
  GameObject* first = GameObject::Create("first");
  first->transform().SetParent(&parent->transform());
  // The model is off, moved and scaled, and the parent has layer 5, so a value simply carried over
  // from the model would show up in the checks below. "first" is already in the list, so finding
  // the copy at index 0 means that it was put in front.
  GameObject* model = GameObject::Create("cell");
  model->SetActive(false);
  model->transform().SetLocalPosition({3, 3, 3});
  model->transform().SetLocalScale({2, 2, 2});
  GameObject* c = CE::AddChild(parent, model, false, true);
  EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(c->layer(), 5);
  EXPECT_EQ(c->transform().localPosition(), Vector3::Zero());
  EXPECT_EQ(c->transform().localScale(), Vector3::One());
  EXPECT_EQ(parent->transform().GetChild(0), &c->transform());
  EXPECT_EQ(CE::GetFirstLevelChildren(parent).size(), 2u);
  CE::DestroyChildren(parent);
  // The children go at the end of a frame, so the count is read only after one has run.
  engine.Frame(0.01f);
  EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST(ComponentExtensions, GetSpriteCoversTheTexture) {
  Engine engine;
  Texture tex("ball", 64, 32);
  auto s = CE::GetSprite(&tex);
  EXPECT_EQ(s->name(), "ball");
  EXPECT_EQ(s->rect(), (Rect{0, 0, 64, 32}));
  EXPECT_EQ(s->pivot(), (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(s->texture(), &tex);
}

TEST(EnumeratorExtensions, EachGoesBackwardsAndMoveItemCountsAfterRemoval) {
  std::vector<char> items{'a', 'b', 'c'};
  std::vector<std::pair<char, int>> seen;
  EE::Each(items, [&](char c, int i) { seen.push_back({c, i}); });
  EXPECT_EQ(seen, (std::vector<std::pair<char, int>>{{'c', 2}, {'b', 1}, {'a', 0}}));
  // Taking 'a' out leaves b, c, and index 2 in that shorter list is its end, which gives b, c, a.
  EE::MoveItem(items, 0, 2);
  EXPECT_EQ(items, (std::vector<char>{'b', 'c', 'a'}));
}

TEST(EnumeratorExtensions, ShuffleAndPicksKeepTheItems) {
  Random::Seed(3);
  std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8};
  // Shuffle returns a new vector and leaves items in order, which is why the sorted result can be
  // compared with items itself.
  std::vector<int> shuffled = EE::Shuffle(items);
  std::vector<int> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, items);
  EXPECT_NE(EE::Shuffle(items), EE::Shuffle(items));  // drawn anew each time (8! orders)
  EXPECT_EQ(EE::PickRandom(items, 3).size(), 3u);
  int one = EE::PickRandom(items);
  EXPECT_GE(one, 1);
  EXPECT_LE(one, 8);
  enum class Kind { A, B, C };
  // Both bounds are included: A to C gives three values.
  EXPECT_EQ(EE::GetValues(Kind::A, Kind::C), (std::vector<Kind>{Kind::A, Kind::B, Kind::C}));
}

TEST(DelegatesExtensions, SafeInvokeCallsOnlyASetCallback) {
  int calls = 0;
  std::function<void(int)> set = [&](int n) { calls += n; };
  std::function<void(int)> unset;
  DelegatesExtensions::SafeInvoke(set, 2);
  // Calling an empty std::function directly would throw std::bad_function_call. Here it is
  // skipped, so the 5 is not added.
  DelegatesExtensions::SafeInvoke(unset, 5);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace korvane
