/*
 * Stateless helpers for scene objects and UI elements that tolerate a null object, mostly by
 * returning early or giving an empty result. Activate and Deactivate share SetActive, AddChild and
 * DestroyChildren manage an object's direct children, and the rest set images and anchors, wrap a
 * texture as a sprite and parse integers.
 */
#include "foundation/component_extensions.h"

#include <stdexcept>

#include "platform/core/engine.h"

namespace korvane::ComponentExtensions {
namespace {

// A component passes the switch on to the object that owns it, unless that owner is already due
// for destruction.
void SetActive(Object* object, bool active) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    go->SetActive(active);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (GameObject* owner = c->gameObject(); owner && !owner->destroyPending()) owner->SetActive(active);
  } else {
    throw std::invalid_argument("the object has to be a GameObject or a Component");
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void Activate(Object* object) { SetActive(object, true); }
void Deactivate(Object* object) { SetActive(object, false); }

void SetImage(Image* image, Sprite* sprite) {
  if (image) image->sprite = sprite;
}

GameObject* AddChild(GameObject* parent, const GameObject* templ, bool keepWorldPosition, bool addAtStart) {
  if (!templ) return nullptr;
  GameObject* copy = Instantiate(*templ);
  if (!parent) return copy;
  copy->transform().SetParent(&parent->transform(), keepWorldPosition);
  if (addAtStart) copy->transform().SetAsFirstSibling();
  // The local values are set after SetParent, so they end up the same whatever keepWorldPosition
  // did to them.
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->transform().SetLocalRotation(Quaternion::Identity());
  copy->transform().SetLocalScale({1, 1, 1});
  copy->SetLayer(parent->layer());
  copy->SetActive(true);
  return copy;
}

void DestroyChildren(GameObject* object) {
  if (!object) return;
  const auto& kids = object->transform().children();
  // Counting down keeps the indices still to come valid even if a child leaves the list on the
  // way.
  for (size_t i = kids.size(); i-- > 0;) Destroy(kids[i]);
}

std::vector<GameObject*> GetFirstLevelChildren(const GameObject* object) {
  if (!object) return {};
  return object->transform().children();
}

std::unique_ptr<Sprite> GetSprite(Texture* texture) {
  if (!texture) return nullptr;
  Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return std::make_unique<Sprite>(texture->name(), texture, whole, Vector2{0.5f, 0.5f});
}

void SetAnchor(RectTransform* rect, AnchorPresets preset, int32_t offsetX, int32_t offsetY) {
  if (!rect) return;
  rect->anchoredPosition = {static_cast<float>(offsetX), static_cast<float>(offsetY)};
  struct Anchors {
    Vector2 min, max;
  };
  // Indexed by the preset's number, so the rows have to keep the order of the enumeration. The
  // BottomStretch row only holds its place, so that the rows after it line up.
  static const Anchors kTable[] = {
      {{0, 1}, {0, 1}},       {{0.5f, 1}, {0.5f, 1}},       {{1, 1}, {1, 1}},
      {{0, 0.5f}, {0, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}}, {{1, 0.5f}, {1, 0.5f}},
      {{0, 0}, {0, 0}},       {{0.5f, 0}, {0.5f, 0}},       {{1, 0}, {1, 0}},
      {{0, 0}, {0, 0}} /* BottomStretch: unused */,
      {{0, 0}, {0, 1}},       {{1, 0}, {1, 1}},             {{0.5f, 0}, {0.5f, 1}},
      {{0, 1}, {1, 1}},       {{0, 0.5f}, {1, 0.5f}},       {{0, 0}, {1, 0}},
      {{0, 0}, {1, 1}},
  };
  int i = static_cast<int>(preset);
  // Leaves with the position already set and the anchors as they were.
  if (i < 0 || i > static_cast<int>(AnchorPresets::StretchAll) || preset == AnchorPresets::BottomStretch) return;
  rect->anchorMin = kTable[i].min;
  rect->anchorMax = kTable[i].max;
}

int32_t ToInt(const std::string* text) {
  if (!text) return 0;
  std::string_view s(*text);
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  // from_chars accepts a minus but no plus, so the plus is taken off by hand.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Text read only in part counts as bad: " +42 " gives 42, but "12a" and "3000000000" give 0.
  if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return 0;
  return value;
}

}  // namespace korvane::ComponentExtensions
