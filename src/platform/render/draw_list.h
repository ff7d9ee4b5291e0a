#pragma once
// What is on the screen and where, in drawing order: one walk over the scene that both the
// renderer (which draws the items) and the UI event system (which hit-tests them from the
// top down) use, so that what catches the pointer is exactly what is drawn there. The event
// system's walk skips what cannot be hit (BuildHitTargets) but is the same code.
//
// UI outside screen-space canvases lives in the world at kUiUnitsPerWorldUnit units to the
// world unit: an element's rectangle, anchored position, font size and outline count in
// hundredths of a world unit (a ball image 100 × 100 is one unit across), while its object's
// own position stays in world units. An image there without a RectTransform shows its sprite
// at the sprite's world size.
//
// Order: the world first — every renderer in hierarchy order (roots in scene order, a child
// after its parent, siblings in order), stably sorted by sortingOrder — then each
// screen-space canvas, by its sortingOrder, in hierarchy order within it.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/affine2.h"
#include "platform/render/sprite.h"

namespace korvane {

class Canvas;
class Component;
class GameObject;
class VerticalLayoutGroup;

inline constexpr float kUiUnitsPerWorldUnit = 100;

struct DrawItem {
  enum class Kind : uint8_t { Sprite, Image, Text, Trail, Particles };
  Kind kind;
  Component* component;
  Affine2 toScreen;       // the object's local plane → screen pixels
  Affine2 spaceToScreen;  // its space (the world, or its canvas) → screen, for trails and world particles
  Rect rect;              // UI items: the element's rectangle in its local plane
  float alpha;            // canvas group opacity
  bool raycastTarget;     // catches the pointer (UI under a canvas, blocking, visible)
  bool interactable;      // canvas groups above allow interaction
  int sortingOrder;
  int sequence;           // walk order
};

class DrawList {
 public:
  DrawList();
  // Walks the current engine's scene for a screen of this size.
  void Build(Vector2 screenPixels);
  // Only the raycast targets of Build, in its order and by its rules, walking no more than
  // the subtrees of these canvases (the enabled ones; others may be in the list) and the
  // objects above them — the pointer's test every frame, which must not pay for the balls.
  void BuildHitTargets(Vector2 screenPixels, std::span<Canvas* const> canvases);
  const std::vector<DrawItem>& items() const { return items_; }
  // The leading items that belong to the world; the screen-space canvases' follow them.
  size_t worldItemCount() const { return worldItems_; }
  Vector2 screenSize() const { return screen_; }
  Affine2 worldToScreen() const { return worldToScreen_; }

  // The top-most raycast target under a screen point, or null.
  const DrawItem* HitTest(Vector2 screenPoint) const;

 private:
  struct State {
    Affine2 toScreen;
    Affine2 spaceToScreen;
    Rect rect;
    float alpha;
    bool blocks;
    bool interactable;
    bool underCanvas;
    bool uiUnits;  // lengths count in UI units (a canvas's, or hundredths of a world unit)
    int sortingOrder;
  };
  struct PendingCanvas {
    GameObject* object;
    int sortingOrder;
    int sequence;
  };
  void Walk(Vector2 screenPixels);
  // Hit targets only: whether the walk goes into an object outside every canvas.
  bool Leads(const GameObject* object) const;
  void Visit(GameObject& object, const State& parent, const Rect* drivenRect, bool canvasRoot);
  void Emit(DrawItem::Kind kind, Component* c, const State& s, int sortingOrder);

  std::vector<DrawItem> items_;
  std::vector<PendingCanvas> canvases_;
  std::vector<GameObject*> roots_;
  std::vector<const GameObject*> paths_;  // hit targets only: the canvases and their ancestors, sorted
  bool hitsOnly_ = false;
  std::vector<Rect> layoutRects_;  // rectangles driven by layout groups, a stack per group
  std::vector<Vector2> layoutSizes_;
  Vector2 screen_;
  Affine2 worldToScreen_;
  int sequence_ = 0;
  size_t worldItems_ = 0;
};

}  // namespace korvane
