/*
 * Builds the two revive buttons side by side from one shared helper, then adds what sets them
 * apart: a counter in the heart of the first, a free label and a progress bar on the second. The
 * ReviveManager on the row receives both buttons last, complete with their parts. A click goes to
 * the button's own ReviveClicked.
 */
#include "scene/revive_layout.h"

#include "platform/core/game_object.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "scene/ui_elements.h"
#include "session/revive_manager.h"

namespace korvane {
using namespace ui;
namespace {

// Centred at -225 and 225, two faces of 420 leave 30 units between them and reach 435 to each
// side, inside the row's half width of 450.
constexpr Vector2 kButtonSize{420, 250};

ReviveButton* ReviveFace(Transform& row, const char* name, ReviveType type, Color color, float x,
                         const char* icon, const char* caption) {
  GameObject* o = Element(row, name, kCentre, {x, 0}, kButtonSize);
  auto* face = o->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("RoundedRect");
  face->type = Image::Type::Sliced;
  face->color = color;
  Transform& t = o->transform();
  Picture(t, "Icon", icon, kInk, kCentre, {-120, 22}, {110, 110});
  auto* button = o->AddComponent<ReviveButton>();
  button->type = type;
  button->subText = Label(t, "SubText", caption, 52, kCentre, {0, -72}, {400, 70}, kInk, 4);
  Ref<ReviveButton> self = button;
  // The Ref makes a click harmless once the component has gone.
  o->AddComponent<Button>()->onClick.AddListener([self] {
    if (ReviveButton* b = self.Get()) b->ReviveClicked();
  });
  return button;
}

}  // namespace

ReviveManager* BuildReviveRow(Transform& gameOverPage) {
  GameObject* row = Element(gameOverPage, "ReviveUI", kTop, {0, -1230}, {900, 260});
  Transform& r = row->transform();
  ReviveButton* buy = ReviveFace(r, "Buy", ReviveType::Buy, kStop, -225, "IconHeart", "GET 3 LIVES");
  // The lives left inside the heart, in the button's colour: a count of lives, never a second
  // score beside the screen's.
  if (Transform* heart = buy->transform().Find("Icon")) {
    auto* rect = heart->gameObject()->GetComponent<RectTransform>();
    rect->anchoredPosition = {0, 30};
    rect->sizeDelta = {150, 150};
  }
  // Created after the heart, so that it is drawn on top of it.
  buy->counter = Figure(buy->transform(), "Counter", "0", 58, kCentre, {0, 36}, {110, 80}, kStop);
  ReviveButton* watch = ReviveFace(r, "Watch", ReviveType::Watch, kGo, 225, "IconVideo", "REVIVE");
  Label(watch->transform(), "Free", "FREE", 72, kCentre, {50, 22}, {220, 110}, kInk, 6);
  GameObject* bar = Element(watch->transform(), "ProgressBar", kBottom, {0, 16}, {360, 14});
  Picture(bar->transform(), "Track", "White", Color{1, 1, 1, 0.25f}, kCentre, {0, 0}, {360, 14});
  Image* fill = Picture(bar->transform(), "Fill", "White", kInk, kCentre, {0, 0}, {360, 14});
  // A filled image can show a part of itself, so progress needs no resizing of the bar.
  fill->type = Image::Type::Filled;
  watch->progressBar = bar;
  watch->progressFill = fill;
  auto* manager = row->AddComponent<ReviveManager>();
  manager->buyButton = buy;
  manager->watchButton = watch;
  return manager;
}

}  // namespace korvane
