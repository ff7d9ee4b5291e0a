/*
 * Carries out what a tween handle is asked to do: telling whether it is active, killing it and
 * changing its settings. Each call first looks the handle up in the tween world and does nothing
 * if the tween has ended. Settings that would upset a tween already playing or already measured by
 * a sequence are refused with an error, while ones that merely have no effect there draw a
 * warning. Values read on every step go into the node, and the delay, id and callbacks into its
 * extras.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween_world.h"

namespace korvane {

using tween_detail::Node;
using tween_detail::TweenWorld;

namespace {

Node* Live(const TweenHandle& h) { return TweenWorld::Get().Find(h); }

// Timing is fixed once a tween has begun, and a sequence measured its tweens when they were
// added; a change then would be silently wrong, so it is refused.
Node* Unstarted(const TweenHandle& h, const char* setting) {
  // An ended tween gives null silently; one that has begun or is nested gives null with an error.
  // Callers just return in both cases.
  Node* n = Live(h);
  if (n && (n->begun || n->nested)) {
    Log::Error(std::string("tween: ") + setting + " is set before a tween plays and before it goes into a sequence");
    return nullptr;
  }
  return n;
}

}  // namespace

bool TweenHandle::IsActive() const { return Live(*this) != nullptr; }

void TweenHandle::Kill(bool complete) const {
  Node* n = Live(*this);
  if (!n) return;
  // The sequence's timeline still refers to this tween, so it cannot be ended separately.
  if (n->nested) {
    Log::Error("tween: a tween inside a sequence ends with its sequence; kill the sequence");
    return;
  }
  TweenWorld::Get().Kill(index, complete);
}

namespace tween_detail {

// A transform lives in its scene object; tweens of it hold the object's handle.
ObjectHandle TargetOf(const Transform& t) { return t.gameObject()->Handle(); }

void SetEase(const TweenHandle& h, Ease ease) {
  Node* n = Live(h);
  if (!n) return;
  if (n->isSequence) Log::Warning("tween: a sequence has no ease of its own; each tween in it has one");
  n->ease = ease;
}

void SetLoops(const TweenHandle& h, int loops, LoopType type) {
  Node* n = Live(h);
  if (!n) return;
  // The sequence has already counted duration times loops into its own length. A tween outside a
  // sequence may change its loops even while it plays.
  if (n->nested) {
    Log::Error("tween: loops are set before a tween goes into a sequence");
    return;
  }
  // Both 0 and -2 end up as 1; only -1 means for ever.
  if (loops == 0 || loops < kInfiniteLoops) {
    Log::Error("tween: loops must be 1 or more, or -1 for ever; got " + std::to_string(loops) + ", playing once");
    loops = 1;
  }
  if (n->isSequence && type != LoopType::Restart) {
    Log::Error("tween: a sequence loops by restarting only");
    type = LoopType::Restart;
  }
  n->loops = loops;
  n->loopType = type;
}

void SetDelay(const TweenHandle& h, float seconds) {
  Node* n = Unstarted(h, "a delay");
  if (!n) return;
  // Written as a negated >= so that NaN is caught along with negative numbers.
  if (!(seconds >= 0) || std::isinf(seconds)) {
    Log::Error("tween: a delay must be a finite number of seconds, 0 or more; got " + std::to_string(seconds));
    seconds = 0;
  }
  TweenWorld::Get().Extras(h.index).delay = seconds;
}

void SetId(const TweenHandle& h, std::string_view id) {
  Node* n = Live(h);
  if (!n) return;
  if (n->nested) Log::Warning("tween: ids of tweens inside a sequence are not looked up; give the sequence the id");
  tween_detail::NodeExtras& x = TweenWorld::Get().Extras(h.index);
  // The id is copied, so the caller's text may be temporary. The hash must change together with
  // it, or lookups by id would compare a stale value.
  x.id.assign(id);
  x.idHash = std::hash<std::string_view>{}(id);
}

void SetTarget(const TweenHandle& h, ObjectHandle target) {
  Node* n = Live(h);
  if (!n) return;
  // The plug casts the target to the type it was made for, so another object here would be read as
  // the wrong type.
  if (n->targetFixed) {
    Log::Error("tween: this tween animates its own target, which cannot be changed");
    return;
  }
  n->target = target;
}

void SetUpdate(const TweenHandle& h, UpdateType type, bool independent) {
  Node* n = Live(h);
  if (!n) return;
  if (n->nested) Log::Warning("tween: a tween inside a sequence updates with its sequence");
  TweenWorld::Get().SetUpdate(h.index, type, independent);
}

void SetRelative(const TweenHandle& h, bool relative) {
  // Begin reads this flag once, when it works out the end value, so a later change would have no
  // effect on the value.
  Node* n = Unstarted(h, "relative");
  if (!n) return;
  if (n->isSequence) Log::Warning("tween: a sequence has no end value to make relative; each tween in it has one");
  n->relative = relative;
}

void SetCallback(const TweenHandle& h, CallbackSlot slot, TweenCallback fn) {
  Node* n = Live(h);
  if (!n) return;
  const auto bit = static_cast<unsigned char>(1u << static_cast<int>(slot));
  // The bit lets a step see whether a slot is filled without reading the extras, so the two must
  // agree. Complete is slot 3, so its bit is 8; an empty fn clears the bit. This has to come
  // before the move below, which leaves fn empty.
  n->callbacks = static_cast<unsigned char>(fn ? n->callbacks | bit : n->callbacks & ~bit);
  TweenWorld::Get().Extras(h.index).Callback(slot) = std::move(fn);
}

}  // namespace tween_detail
}  // namespace korvane
