#pragma once
// The kinds of UI event the event system delivers, numbered as the game's data stores them,
// what each event carries, and the interface through which components receive them.
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace korvane {

class GameObject;

enum class UIEventType : uint8_t {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};
inline constexpr int kUIEventTypeCount = 17;

using UIEventMask = uint32_t;
constexpr UIEventMask MaskOf(UIEventType t) { return 1u << static_cast<unsigned>(t); }
template <typename... T>
constexpr UIEventMask MaskOf(UIEventType first, T... rest) {
  return MaskOf(first) | MaskOf(rest...);
}

enum class MoveDirection : uint8_t { None, Left, Up, Right, Down };

struct PointerEventData {
  Vector2 position;       // screen pixels, y up from the bottom edge
  Vector2 delta;          // since the last frame
  Vector2 pressPosition;  // where the current press began
  Vector2 scrollDelta;
  MoveDirection moveDir = MoveDirection::None;
  bool dragging = false;
  Ref<GameObject> pointerEnter;    // the element under the pointer
  Ref<GameObject> pointerPress;    // the element that took the press
  Ref<GameObject> pointerDrag;     // the element being dragged
  Ref<GameObject> pointerCurrentRaycast;  // the raycast hit (a graphic's object)
  bool used = false;               // a handler may mark the event as taken
};

// Components that answer UI events inherit this beside Component and say which kinds they
// take; an event goes to the hit element's object or, failing a handler there, to the nearest
// ancestor with one.
class UIEventHandler {
 public:
  virtual ~UIEventHandler() = default;
  virtual UIEventMask HandledUIEvents() const = 0;
  virtual void OnUIEvent(UIEventType type, PointerEventData& data) = 0;
};

}  // namespace korvane
