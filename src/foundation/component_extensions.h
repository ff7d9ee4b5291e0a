#pragma once
// Small chores on scene objects and UI elements: switching on and off, texts and pictures,
// children, anchors and reading integers. No state.
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/anchor_presets.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace korvane::ComponentExtensions {

// A null object does nothing; anything but a scene object or a component is refused with
// std::invalid_argument.
void Activate(Object* object);
void Deactivate(Object* object);

// The text form of a value, as the game shows it.
inline std::string TextOf(std::string_view v) { return std::string(v); }
inline std::string TextOf(const char* v) { return v ? std::string(v) : std::string(); }
inline std::string TextOf(bool v) { return v ? "True" : "False"; }
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
std::string TextOf(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
  return std::string(buf, r.ptr);
}
template <typename T>
std::string TextOf(const std::optional<T>& v) {
  return v ? TextOf(*v) : std::string();
}
inline std::string TextOf(std::nullptr_t) { return {}; }

// Sets the text only when it shows something else, so an unchanged text is not rewritten.
template <typename V>
void SetText(Text* text, const V& value) {
  if (!text) return;
  std::string wanted = TextOf(value);
  if (text->text() != wanted) text->SetText(std::move(wanted));
}

void SetImage(Image* image, Sprite* sprite);

// A switched-on copy of the template under the parent, at the parent's origin, with unit
// scale, no rotation and the parent's layer; optionally the first child. A missing
// template gives null; a missing parent gives the copy as it is.
GameObject* AddChild(GameObject* parent, const GameObject* templ, bool keepWorldPosition = false,
                     bool addAtStart = false);
// Destroys every direct child (at the end of the frame), last child first.
void DestroyChildren(GameObject* object);
std::vector<GameObject*> GetFirstLevelChildren(const GameObject* object);

// A sprite covering the whole texture, pivot at its centre, named after the texture.
std::unique_ptr<Sprite> GetSprite(Texture* texture);

// Anchored position first, then the anchors of the preset; BottomStretch and unknown values
// change only the position.
void SetAnchor(RectTransform* rect, AnchorPresets preset, int32_t offsetX = 0, int32_t offsetY = 0);

// A decimal integer with optional surrounding blanks and sign; 0 for a missing text, a bad
// format or a value out of range.
int32_t ToInt(const std::string* text);
inline int32_t ToInt(std::string_view text) {
  std::string s(text);
  return ToInt(&s);
}

}  // namespace korvane::ComponentExtensions
