/*
 * Turns one frame of pointer and window input into UI events. The handler added by Attach collects
 * the input and Process hit-tests the listed canvases, compares the pointer with the previous
 * frame to tell press, hold, release and hover apart, and sends the matching events, followed by
 * scroll and those of the selected element. What one frame leaves for the next (pressed, dragged,
 * hovered and selected objects) is held in Refs and read again through Get().
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace korvane {
namespace {
Vector2 ScreenSize() {
  return {static_cast<float>(AppInfo::ScreenWidth()), static_cast<float>(AppInfo::ScreenHeight())};
}

// Null unless the component takes this event, is enabled and is not about to be destroyed. The
// cast goes sideways: UIEventHandler is a separate base beside Component.
UIEventHandler* AsHandler(Component* c, UIEventType type) {
  auto* h = dynamic_cast<UIEventHandler*>(c);
  return h && (h->HandledUIEvents() & MaskOf(type)) && c->isActiveAndEnabled() && !c->destroyPending() ? h : nullptr;
}
}  // namespace

EventSystem& EventSystem::Current() {
  static EventSystem system;
  return system;
}

void EventSystem::Attach(Engine& engine) {
  Current().Reset();
  // Canvases switched on in play (a pickup's number) and the hover chain find room made here.
  Current().canvases_.reserve(256);
  Current().hovered_.reserve(32);
  Current().chainScratch_.reserve(32);
  engine.AddPhaseHandler(FramePhase::BeginFrame, [] {
    EventSystem& es = Current();
    // Copied and emptied before Process runs, so that input queued by an event handler waits for
    // the next frame instead of being wiped.
    UIInputFrame frame = es.queued_;
    es.queued_ = {};
    frame.pointerDown = Input::PointerHeld();
    frame.pointerPosition = Input::PointerPosition();
    frame.pointerIsTouch = Input::TouchCount() > 0;
    es.Process(frame);
  });
}

// Leaves canvases_ alone: canvases list themselves while enabled, and one already listed would not
// do so again.
void EventSystem::Reset() {
  data_ = {};
  hovered_.clear();
  selected_.Reset();
  wasDown_ = false;
  pressIsTouch_ = false;
  overUI_ = false;
  queued_ = {};
}

GameObject* EventSystem::currentSelectedGameObject() const { return selected_.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* object) {
  if (selected_.Get() == object) return;
  if (GameObject* old = selected_.Get()) Send(old, UIEventType::Deselect);
  // Set between the two events: Deselect handlers still see the old selection, Select handlers the
  // new one.
  selected_ = object;
  if (object) Send(object, UIEventType::Select);
}

void EventSystem::AddCanvas(Canvas* canvas) { canvases_.push_back(canvas); }
void EventSystem::RemoveCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

bool EventSystem::IsPointerOverUIElement(Vector2 point) {
  list_.BuildHitTargets(ScreenSize(), canvases_);
  return list_.HitTest(point) != nullptr;
}

// Reaches each component of the object that takes the type, not just the first. A null or inactive
// object gets nothing, so callers pass lookup results unchecked.
void EventSystem::Send(GameObject* object, UIEventType type) {
  if (!object || !object->activeInHierarchy()) return;
  // By index: a handler may add components to its object.
  for (size_t i = 0; i < object->components().size(); ++i)
    if (UIEventHandler* h = AsHandler(object->components()[i].get(), type)) h->OnUIEvent(type, data_);
}

// The search starts at the object itself and climbs; null when nothing up to the root takes the
// type.
GameObject* EventSystem::HandlerFor(GameObject* object, UIEventType type) const {
  for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    for (const auto& c : o->components())
      if (AsHandler(c.get(), type)) return o;
  }
  return nullptr;
}

GameObject* EventSystem::SendUp(GameObject* object, UIEventType type) {
  GameObject* h = HandlerFor(object, type);
  Send(h, type);
  return h;
}

// Only the difference between the two chains gets events: moving from button A to its sibling B
// under panel P sends exit to A and enter to B, while P, in both chains, hears nothing. A null
// target exits the whole old chain.
void EventSystem::UpdateHover(GameObject* target) {
  chainScratch_.clear();
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) chainScratch_.push_back(t->gameObject());
  auto inNew = [&](GameObject* o) { return std::find(chainScratch_.begin(), chainScratch_.end(), o) != chainScratch_.end(); };
  auto inOld = [&](GameObject* o) {
    return std::any_of(hovered_.begin(), hovered_.end(), [&](const Ref<GameObject>& r) { return r.Get() == o; });
  };
  data_.pointerEnter = target;
  // Exits first, child first, then enters, child first; the old chain is kept until done
  // so that handlers which destroy objects cannot confuse the walk.
  for (size_t i = 0; i < hovered_.size(); ++i)
    if (GameObject* o = hovered_[i].Get(); o && !inNew(o)) Send(o, UIEventType::PointerExit);
  for (GameObject* o : chainScratch_)
    if (!inOld(o)) Send(o, UIEventType::PointerEnter);
  hovered_.assign(chainScratch_.begin(), chainScratch_.end());
}

void EventSystem::Process(const UIInputFrame& in) {
  list_.BuildHitTargets(ScreenSize(), canvases_);
  const DrawItem* hitItem = list_.HitTest(in.pointerPosition);
  // The item is used only before the first event is sent, because a handler calling
  // IsPointerOverUIElement rebuilds the list it points into.
  GameObject* hit = hitItem ? hitItem->component->gameObject() : nullptr;
  // A subtree that is not interactable catches the pointer but answers nothing.
  GameObject* target = hitItem && hitItem->interactable ? hit : nullptr;
  // Taken from `hit`, not `target`, so an element that is not interactable still counts as UI
  // under the pointer.
  overUI_ = hit != nullptr;

  data_.used = false;
  data_.delta = in.pointerPosition - lastPosition_;
  data_.position = in.pointerPosition;
  data_.pointerCurrentRaycast = hit;
  data_.scrollDelta = {};
  lastPosition_ = in.pointerPosition;

  const bool pressed = in.pointerDown && !wasDown_;
  const bool released = !in.pointerDown && wasDown_;
  wasDown_ = in.pointerDown;

  if (pressed) {
    pressIsTouch_ = in.pointerIsTouch;
    // Hover comes first, so a finger's element gets its enter before the down.
    UpdateHover(target);
    data_.pressPosition = in.pointerPosition;
    data_.dragging = false;
    GameObject* press = SendUp(target, UIEventType::PointerDown);
    // Without a taker for the down, the nearest click handler counts as pressed, so an element
    // that handles only clicks can still be clicked.
    data_.pointerPress = press ? press : HandlerFor(target, UIEventType::PointerClick);
    GameObject* drag = HandlerFor(target, UIEventType::Drag);
    data_.pointerDrag = drag;
    Send(drag, UIEventType::InitializePotentialDrag);
    // Pressing selects the element (or clears the selection on empty space).
    SetSelectedGameObject(HandlerFor(target, UIEventType::Select));
  } else if (in.pointerDown) {
    UpdateHover(target);
    GameObject* drag = data_.pointerDrag.Get();
    // Measured from the press position, so slow movement adds up. With a threshold of 10, a press
    // at (100, 100) and a pointer at (106, 108) give exactly 10 and start the drag; Drag itself
    // follows in the same frame if the pointer moved in it.
    if (drag && !data_.dragging &&
        (in.pointerPosition - data_.pressPosition).Magnitude() >= dragThresholdPixels) {
      Send(drag, UIEventType::BeginDrag);
      data_.dragging = true;
      // Dragging something else cancels the press: no click at the release.
      if (GameObject* press = data_.pointerPress.Get(); press && press != drag) {
        Send(press, UIEventType::PointerUp);
        data_.pointerPress.Reset();
      }
    }
    if (drag && data_.dragging && (data_.delta.x != 0 || data_.delta.y != 0)) Send(drag, UIEventType::Drag);
  } else if (released) {
    GameObject* press = data_.pointerPress.Get();
    Send(press, UIEventType::PointerUp);
    // The lookup climbs from the release point, so letting go on a button's label still clicks the
    // button. The press is null here if a drag cancelled it.
    if (press && press == HandlerFor(target, UIEventType::PointerClick)) Send(press, UIEventType::PointerClick);
    if (data_.dragging) {
      // Drop goes to what lies under the pointer, before the dragged object's EndDrag; pointerDrag
      // is cleared only afterwards, so both handlers can still read it.
      SendUp(target, UIEventType::Drop);
      Send(data_.pointerDrag.Get(), UIEventType::EndDrag);
    }
    data_.pointerPress.Reset();
    data_.pointerDrag.Reset();
    data_.dragging = false;
    // A lifted finger leaves nothing hovered, so the whole chain gets its exit.
    UpdateHover(pressIsTouch_ ? nullptr : target);
  } else if (!pressIsTouch_ || data_.delta.x != 0 || data_.delta.y != 0) {
    // A mouse hovers; a lifted finger does not, until a mouse moves the pointer again.
    pressIsTouch_ = false;
    UpdateHover(target);
  }

  if (in.scrollDelta.x != 0 || in.scrollDelta.y != 0) {
    // Zeroed at the start of each frame, so the events sent before this one see no scroll.
    data_.scrollDelta = in.scrollDelta;
    SendUp(target, UIEventType::Scroll);
  }

  if (GameObject* sel = selected_.Get()) {
    Send(sel, UIEventType::UpdateSelected);
    if (in.move != MoveDirection::None) {
      data_.moveDir = in.move;
      // The selection is fetched again for each event, as the handler before it may have changed
      // it or destroyed the object.
      Send(selected_.Get(), UIEventType::Move);
      data_.moveDir = MoveDirection::None;
    }
    if (in.submit) Send(selected_.Get(), UIEventType::Submit);
    if (in.cancel) Send(selected_.Get(), UIEventType::Cancel);
  }
}

}  // namespace korvane
