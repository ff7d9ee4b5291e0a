/*
 * Builds the elements that the pages are put together from. Fixed-size pieces start from Element
 * and full-parent ones from Stretch; the other builders add texts, images, groups or buttons to
 * these. Texts and pictures let the pointer through, so touches land on what is meant to take
 * them: a tap area, a button's face or a panel's backdrop.
 */
#include "scene/ui_elements.h"

#include "foundation/localized_text.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite_library.h"
#include "platform/tween/tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace korvane::ui {

// With both anchors on one point the parent's size adds nothing, so `size` is the element's real
// size and `position` its offset from that point: kTop with {0, -430} lies 430 units below the
// parent's top edge.
GameObject* Element(Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetParent(&parent, false);
  auto* rect = o->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return o;
}

GameObject* Stretch(Transform& parent, const char* name) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetParent(&parent, false);
  auto* rect = o->AddComponent<RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  // With the anchors at opposite corners sizeDelta is added to the parent's size, so zero covers
  // it exactly.
  rect->sizeDelta = {0, 0};
  return o;
}

GameObject* Page(Transform& parent, const char* name) {
  GameObject* o = Stretch(parent, name);
  o->AddComponent<CanvasGroup>();
  return o;
}

Text* Figure(Transform& parent, const char* name, std::string text, int fontSize, Vector2 anchor, Vector2 position,
             Vector2 size, Color color, float outline) {
  auto* label = Element(parent, name, anchor, position, size)->AddComponent<Text>();
  label->SetText(std::move(text));
  label->fontSize = fontSize;
  label->color = color;
  label->outlineWidth = outline;
  label->outlineColor = kOutline;
  label->raycastTarget = false;  // the pages' tap areas take the pointer, not their words
  return label;
}

Text* Label(Transform& parent, const char* name, std::string text, int fontSize, Vector2 anchor, Vector2 position,
            Vector2 size, Color color, float outline) {
  // The English text must be in place before LocalizedText is added, because it is the key looked
  // up at that moment.
  Text* label = Figure(parent, name, std::move(text), fontSize, anchor, position, size, color, outline);
  label->gameObject()->AddComponent<LocalizedText>();  // translates the text at once, and at each enabling
  return label;
}

Image* Picture(Transform& parent, const char* name, const char* sprite, Color color, Vector2 anchor, Vector2 position,
               Vector2 size) {
  auto* image = Element(parent, name, anchor, position, size)->AddComponent<Image>();
  image->sprite = SpriteLibrary::Get(sprite);
  image->type = Image::Type::Sliced;
  image->color = color;
  image->raycastTarget = false;
  return image;
}

GameObject* TapArea(Transform& parent, const char* name) {
  GameObject* o = Stretch(parent, name);
  // Clear but still a pointer target, unlike the images of Picture.
  o->AddComponent<Image>()->color = Color::Clear();
  return o;
}

void Pulse(GameObject* o) {
  // Yoyo runs each second loop backwards: 0.7 s up to 1.08 and 0.7 s back, without end.
  Tweens::Scale(o->transform(), 1.08f, 0.7f).SetEase(Ease::InOutSine).SetLoops(kInfiniteLoops, LoopType::Yoyo);
}

// The caption follows from the size: a 400 × 120 button gets font size 50 (50.4 cut down) and a
// text box 340 wide, 30 free at each end.
Button* PillButton(Transform& parent, const char* name, const std::string& caption, Color color, Vector2 anchor,
                   Vector2 position, Vector2 size) {
  GameObject* o = Element(parent, name, anchor, position, size);
  auto* face = o->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("RoundedRect");
  face->type = Image::Type::Sliced;
  face->color = color;
  // A margin at both ends keeps a long caption, shrunk to fit, off the rounded edges.
  Label(o->transform(), "Caption", caption, static_cast<int>(size.y * 0.42f), kCentre, {0, 0},
        {size.x - size.y * 0.5f, size.y}, kInk, 5);
  return o->AddComponent<Button>();
}

GameObject* PanelPage(Transform& root, const char* name, Vector2 cardSize, Transform*& card, Color cardColor) {
  GameObject* page = Page(root, name);
  auto* group = page->GetComponent<CanvasGroup>();
  // Alpha alone would leave an unseen backdrop swallowing touches, so the group also stops
  // blocking them until the panel is shown.
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
  auto* backdrop = Stretch(page->transform(), "Backdrop")->AddComponent<Image>();
  backdrop->color = kBackdrop;  // catches the pointer: nothing below answers while it shows
  // Made after the backdrop, so it draws over it; the caller fills the page through `card`.
  card = &Picture(page->transform(), "Card", "RoundedRect", cardColor, kCentre, {0, 0}, cardSize)->transform();
  return page;
}

}  // namespace korvane::ui
