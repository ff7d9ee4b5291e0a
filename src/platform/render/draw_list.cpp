#include "platform/render/draw_list.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/world_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/vertical_layout_group.h"

namespace korvane {
namespace {

// The object's local plane in its parent's: translation to the pivot, then rotation and
// scale. Rotations out of the plane foreshorten, as an orthographic view shows them.
Affine2 LocalAffine(const Transform& t, Vector2 pivotInParent) {
  Vector3 p = t.localPosition();
  Vector3 s = t.localScale();
  Quaternion q = t.localRotation();
  Vector2 at{pivotInParent.x + p.x, pivotInParent.y + p.y};
  if (q == Quaternion::Identity()) return {s.x, 0, 0, s.y, at.x, at.y};
  Vector3 ax = q * Vector3{s.x, 0, 0};
  Vector3 ay = q * Vector3{0, s.y, 0};
  return {ax.x, ax.y, ay.x, ay.y, at.x, at.y};
}

Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// The size an element asks for inside its parent's rectangle.
Vector2 AnchoredSize(const RectTransform& rt, const Rect& parent) {
  return {parent.width * (rt.anchorMax.x - rt.anchorMin.x) + rt.sizeDelta.x,
          parent.height * (rt.anchorMax.y - rt.anchorMin.y) + rt.sizeDelta.y};
}

// The components the walk cares about, found in one pass over the object's list.
struct Parts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  Canvas* canvasOff = nullptr;  // a switched-off canvas hides its whole tree
  CanvasScaler* scaler = nullptr;
  CanvasGroup* group = nullptr;
  VerticalLayoutGroup* layout = nullptr;
  const Image* image = nullptr;  // the first image, for the native size of world UI
  bool hasGraphic = false;
  bool hasRenderers = false;
};

Parts FindParts(const GameObject& o) {
  using Role = Component::DrawRole;
  Parts parts;
  for (const auto& up : o.components()) {
    Component* c = up.get();
    if (c->destroyPending()) continue;
    switch (c->drawRole()) {
      case Role::RectTransform: parts.rect = static_cast<RectTransform*>(c); break;
      case Role::CanvasGroup:
        if (c->enabled()) parts.group = static_cast<CanvasGroup*>(c);
        break;
      case Role::Canvas: (c->enabled() ? parts.canvas : parts.canvasOff) = static_cast<Canvas*>(c); break;
      case Role::CanvasScaler:
        if (c->enabled()) parts.scaler = static_cast<CanvasScaler*>(c);
        break;
      case Role::VerticalLayoutGroup:
        if (c->enabled()) parts.layout = static_cast<VerticalLayoutGroup*>(c);
        break;
      case Role::Image:
        if (!parts.image) parts.image = static_cast<const Image*>(c);
        [[fallthrough]];
      case Role::Text: parts.hasGraphic = true; [[fallthrough]];
      default: parts.hasRenderers = true; break;
    }
  }
  return parts;
}

}  // namespace

DrawList::DrawList() {
  // Room for a busy scene's walk from the start, so that a page opened in play (the walk's
  // deepest layout, its most canvases) grows no list.
  items_.reserve(512);
  canvases_.reserve(16);
  roots_.reserve(64);
  paths_.reserve(64);
  layoutRects_.reserve(64);
  layoutSizes_.reserve(64);
}

void DrawList::Build(Vector2 screen) {
  hitsOnly_ = false;
  Walk(screen);
}

void DrawList::BuildHitTargets(Vector2 screen, std::span<Canvas* const> canvases) {
  paths_.clear();
  roots_.clear();
  for (const Canvas* canvas : canvases)
    if (canvas->isActiveAndEnabled() && !canvas->destroyPending())
      for (const Transform* t = &canvas->transform(); t; t = t->parent()) {
        paths_.push_back(t->gameObject());
        if (!t->parent()) roots_.push_back(t->gameObject());
      }
  std::sort(paths_.begin(), paths_.end());
  paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
  // Only the canvases' roots, in the engine's order (that of their making), rather than a
  // pass over every object of the scene.
  std::sort(roots_.begin(), roots_.end(),
            [](const GameObject* a, const GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  roots_.erase(std::unique(roots_.begin(), roots_.end()), roots_.end());
  hitsOnly_ = true;
  Walk(screen);
}

bool DrawList::Leads(const GameObject* object) const {
  return std::binary_search(paths_.begin(), paths_.end(), object);
}

void DrawList::Walk(Vector2 screen) {
  items_.clear();
  worldItems_ = 0;
  canvases_.clear();
  layoutRects_.clear();
  sequence_ = 0;
  screen_ = screen;
  worldToScreen_ = WorldView::WorldToScreen(screen);
  if (!Engine::HasCurrent()) return;

  if (!hitsOnly_) Engine::Current().RootObjects(roots_);  // into the kept list: a build every frame allocates nothing
  State world{worldToScreen_, worldToScreen_, Rect{}, 1, true, true, false, false, 0};
  for (GameObject* root : roots_)
    if (root->activeInHierarchy() && !root->destroyPending())
      Visit(*root, world, nullptr, false);
  // Walk order breaks ties, so the sort is stable without a stable sort's buffer.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sequence < b.sequence;
  });
  worldItems_ = items_.size();

  std::sort(canvases_.begin(), canvases_.end(), [](const PendingCanvas& a, const PendingCanvas& b) {
    return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sequence < b.sequence;
  });
  for (size_t i = 0; i < canvases_.size(); ++i) {
    GameObject& canvas = *canvases_[i].object;
    const CanvasScaler* scaler = canvas.GetComponent<CanvasScaler>();
    float factor = scaler && scaler->enabled() ? scaler->ScaleFactorFor(screen) : 1.0f;
    Vector2 size = screen / factor;
    // The canvas's pivot is the screen's centre, so its children anchor to the screen.
    Affine2 toScreen = Affine2::Translation(screen * 0.5f) * Affine2::Scale(factor, factor);
    State s{toScreen, toScreen, Rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, 1, true, true, true, true,
            canvases_[i].sortingOrder};
    Visit(canvas, s, nullptr, true);
  }
}

void DrawList::Visit(GameObject& object, const State& parent, const Rect* drivenRect, bool canvasRoot) {
  const Parts parts = FindParts(object);
  if (parts.canvasOff && !parts.canvas) return;
  State s = parent;

  if (canvasRoot) {
    // The screen places a screen-space canvas; its own transform does not count.
  } else {
    if (parts.canvas && !parent.underCanvas && parts.canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
      canvases_.push_back({&object, parts.canvas->sortingOrder, sequence_++});
      return;
    }
    // UI met in the world (a ball's image, a block's number, a world canvas) counts in
    // hundredths of a world unit from here down.
    const bool entersUi = !parent.uiUnits && (parts.rect || parts.hasGraphic);
    Vector2 pivotPos;
    if (drivenRect) {
      Vector2 pivot = parts.rect->pivot;
      pivotPos = {drivenRect->x + drivenRect->width * pivot.x, drivenRect->y + drivenRect->height * pivot.y};
      s.rect = Rect{-drivenRect->width * pivot.x, -drivenRect->height * pivot.y, drivenRect->width, drivenRect->height};
    } else if (parts.rect) {
      const RectTransform& rt = *parts.rect;
      Vector2 pmin{parent.rect.x, parent.rect.y};
      Vector2 psize{parent.rect.width, parent.rect.height};
      Vector2 aMin = pmin + Vector2{psize.x * rt.anchorMin.x, psize.y * rt.anchorMin.y};
      Vector2 aMax = pmin + Vector2{psize.x * rt.anchorMax.x, psize.y * rt.anchorMax.y};
      Vector2 size = AnchoredSize(rt, parent.rect);
      pivotPos = Lerp2(aMin, aMax, rt.pivot) + rt.anchoredPosition;
      s.rect = Rect{-size.x * rt.pivot.x, -size.y * rt.pivot.y, size.x, size.y};
    } else if (entersUi && parts.image && parts.image->sprite) {
      // An image without a rectangle shows its sprite at the sprite's own world size.
      const Sprite& sp = *parts.image->sprite;
      Vector2 size = sp.worldSize() * kUiUnitsPerWorldUnit;
      s.rect = Rect{-size.x * sp.pivot().x, -size.y * sp.pivot().y, size.x, size.y};
    } else {
      s.rect = Rect{};
    }
    if (entersUi) {
      s.toScreen = parent.toScreen * LocalAffine(object.transform(), {}) *
                   Affine2::Scale(1 / kUiUnitsPerWorldUnit, 1 / kUiUnitsPerWorldUnit) * Affine2::Translation(pivotPos);
      s.uiUnits = true;
    } else {
      s.toScreen = parent.toScreen * LocalAffine(object.transform(), pivotPos);
    }
    if (parts.canvas) {
      s.underCanvas = true;
      s.sortingOrder = parts.canvas->sortingOrder;
    }
  }

  if (parts.group) {
    const CanvasGroup& g = *parts.group;
    s.alpha = g.ignoreParentGroups ? g.alpha : s.alpha * g.alpha;
    s.blocks = (g.ignoreParentGroups || s.blocks) && g.blocksRaycasts;
    s.interactable = (g.ignoreParentGroups || s.interactable) && g.interactable;
  }
  // Nothing of a fully transparent subtree is drawn or catches the pointer.
  if (s.alpha <= 0) return;

  if (parts.hasRenderers) {
    for (const auto& up : object.components()) {
      Component* c = up.get();
      if (!c->enabled() || c->destroyPending()) continue;
      switch (c->drawRole()) {
        case Component::DrawRole::Sprite:
          Emit(DrawItem::Kind::Sprite, c, s, static_cast<SpriteRenderer*>(c)->sortingOrder);
          break;
        case Component::DrawRole::Image: Emit(DrawItem::Kind::Image, c, s, s.sortingOrder); break;
        case Component::DrawRole::Text: Emit(DrawItem::Kind::Text, c, s, s.sortingOrder); break;
        case Component::DrawRole::Trail:
          Emit(DrawItem::Kind::Trail, c, s, static_cast<TrailRenderer*>(c)->sortingOrder);
          break;
        case Component::DrawRole::Particles:
          Emit(DrawItem::Kind::Particles, c, s, static_cast<ParticleSystem*>(c)->sortingOrder);
          break;
        default: break;
      }
    }
  }

  const auto& children = object.transform().children();
  if (children.empty()) return;
  // A layout group places its children itself: work their rectangles out first.
  size_t driven = layoutRects_.size();
  if (parts.layout) {
    layoutSizes_.clear();
    for (GameObject* child : children) {
      if (!child->activeInHierarchy() || child->destroyPending()) continue;
      if (const auto* rt = child->GetComponent<RectTransform>()) layoutSizes_.push_back(AnchoredSize(*rt, s.rect));
    }
    layoutRects_.resize(driven + layoutSizes_.size());
    parts.layout->Arrange(s.rect, layoutSizes_, std::span<Rect>(layoutRects_).subspan(driven));
  }
  size_t next = driven;
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject* child = children[i];
    if (!child->activeInHierarchy() || child->destroyPending()) continue;
    const Rect* rect = nullptr;
    if (parts.layout && child->GetComponent<RectTransform>()) rect = &layoutRects_[next++];
    // Outside every canvas nothing catches the pointer but what leads to one.
    if (hitsOnly_ && !s.underCanvas && !Leads(child)) continue;
    if (rect) {
      Rect copy = *rect;  // the stack may grow while the child is visited
      Visit(*child, s, &copy, false);
    } else {
      Visit(*child, s, nullptr, false);
    }
  }
  layoutRects_.resize(driven);
}

void DrawList::Emit(DrawItem::Kind kind, Component* c, const State& s, int sortingOrder) {
  bool ui = kind == DrawItem::Kind::Image || kind == DrawItem::Kind::Text;
  bool target = ui && s.underCanvas && s.blocks && static_cast<const Graphic*>(c)->raycastTarget;
  if (hitsOnly_ && !target) return;
  items_.push_back(DrawItem{kind, c, s.toScreen, s.spaceToScreen, s.rect, s.alpha, target, s.interactable,
                            sortingOrder, sequence_++});
}

const DrawItem* DrawList::HitTest(Vector2 point) const {
  for (size_t i = items_.size(); i-- > 0;) {
    const DrawItem& item = items_[i];
    if (!item.raycastTarget) continue;
    Affine2 inverse;
    if (!item.toScreen.Inverse(inverse)) continue;
    if (item.rect.Contains(inverse.Apply(point))) return &item;
  }
  return nullptr;
}

}  // namespace korvane
