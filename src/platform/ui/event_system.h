#pragma once
// Delivers the pointer to the UI: each frame it finds the top-most raycast target under the
// pointer (the last drawn wins; see DrawList) and sends the UI events of that frame to it or,
// for each kind, to its nearest ancestor that takes the kind:
//   enter/exit as the pointer moves between elements (a finger hovers only while down),
//   down on a press, up to whatever took the down, click when the release lands on the
//   element that took the press, potential drag/begin drag/drag/end drag and drop for a
//   press that moves more than the drag threshold, scroll, and select/deselect/update
//   selected/move/submit/cancel for the selected element.
// A subtree whose canvas group is not interactable still catches the pointer but gets no
// events; one that does not block rays, or is fully transparent, lets the pointer through.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/draw_list.h"
#include "platform/ui/ui_event.h"

namespace korvane {

class Canvas;
class Engine;
class GameObject;

// One frame of input as the event system sees it.
struct UIInputFrame {
  bool pointerDown = false;
  Vector2 pointerPosition;  // screen pixels, y up
  bool pointerIsTouch = false;  // a finger: no hovering once it lifts
  Vector2 scrollDelta;
  MoveDirection move = MoveDirection::None;
  bool submit = false;
  bool cancel = false;
};

class EventSystem {
 public:
  static EventSystem& Current();

  // Processes every frame of this engine at the frame's start, after the input snapshot
  // (attach the input first), reading the primary pointer and what the window queued. Once
  // per engine: each call adds a handler.
  static void Attach(Engine& engine);

  // One frame; Attach calls it, tests may call it directly.
  void Process(const UIInputFrame& input);

  // Whether the pointer was over a UI element (anything that catches the pointer) at the
  // last processed frame.
  bool IsPointerOverGameObject() const { return overUI_; }
  // The same test for any screen point, against the scene as it stands now.
  bool IsPointerOverUIElement(Vector2 screenPoint);

  GameObject* currentSelectedGameObject() const;
  void SetSelectedGameObject(GameObject* object);

  // Window input that the pointer feed does not carry, taken by the next Process.
  void QueueScroll(Vector2 delta) { queued_.scrollDelta = queued_.scrollDelta + delta; }
  void QueueMove(MoveDirection dir) { queued_.move = dir; }
  void QueueSubmit() { queued_.submit = true; }
  void QueueCancel() { queued_.cancel = true; }

  float dragThresholdPixels = 10;

  // Forgets pointer, hover and selection state (a new engine, tests).
  void Reset();

  // Canvases list themselves while enabled: only their subtrees can catch the pointer, so
  // the hit test walks those and not the whole scene.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

 private:
  void UpdateHover(GameObject* target);
  void Send(GameObject* object, UIEventType type);
  GameObject* HandlerFor(GameObject* object, UIEventType type) const;
  GameObject* SendUp(GameObject* object, UIEventType type);

  DrawList list_;  // hit targets only
  std::vector<Canvas*> canvases_;  // the enabled ones, of every engine
  PointerEventData data_;
  std::vector<Ref<GameObject>> hovered_;  // the hovered element and its ancestors, child first
  std::vector<GameObject*> chainScratch_;
  Ref<GameObject> selected_;
  bool wasDown_ = false;
  bool pressIsTouch_ = false;
  bool overUI_ = false;
  Vector2 lastPosition_;
  UIInputFrame queued_;
};

}  // namespace korvane
