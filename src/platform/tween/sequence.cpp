/*
 * Places tweens, waits and callbacks on a sequence's timeline by working out a start time for each
 * and handing tweens and callbacks to the tween world as items. The building calls pass through
 * Buildable, so an ended sequence ignores them and one that has begun or is nested refuses them
 * with an error. Two values steer placement: the node's duration, where Append adds, and
 * lastStart, where Join adds. A tween's delay and loops are measured when it is added, so they
 * must be set before that.
 */
#include "platform/tween/sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/tween/tween_world.h"

namespace korvane {

using tween_detail::Node;
using tween_detail::SeqItem;
using tween_detail::TweenWorld;

namespace {

Node* Buildable(const Sequence& s) {
  Node* n = TweenWorld::Get().Find(s);
  if (!n) return nullptr;
  if (n->begun || n->nested) {
    Log::Error("tween: a sequence is built before it first updates and before it goes into another sequence");
    return nullptr;
  }
  return n;
}

double StartTime(float seconds) {
  // NaN fails the >= test, so it is reported and becomes 0, as -1 and infinity do.
  if (seconds >= 0 && !std::isinf(seconds)) return seconds;
  Log::Error("tween: a time on a sequence must be a finite number of seconds, 0 or more; got " + std::to_string(seconds));
  return 0;
}

void AddTween(const Sequence& s, const TweenHandle& tween, double at) {
  Node* seq = Buildable(s);
  if (!seq) return;
  Node* child = TweenWorld::Get().Find(tween);
  // The null test comes first because the later ones read the child. Cycles cannot form either:
  // once A is in B, Buildable refuses A, so B can never be put into A.
  const char* refused = !child                  ? "it has already ended"
                        : tween == s            ? "a sequence cannot hold itself"
                        : child->nested         ? "it is already in a sequence"
                        : child->begun          ? "it has already begun to play"
                                                : nullptr;
  if (refused) {
    Log::Error(std::string("tween: a tween was not added to a sequence: ") + refused);
    return;
  }
  if (child->loops < 0) {
    Log::Error("tween: a tween inside a sequence cannot loop for ever; it plays once");
    child->loops = 1;
  }
  TweenWorld& world = TweenWorld::Get();
  // On a 2 s sequence, an appended 1 s tween with a delay of 0.5 and 2 loops starts at 2.5 and
  // moves the end to 4.5. lastStart becomes 2.5, so a joined tween starts after that delay too.
  at += world.Extras(tween.index).delay;
  child->nested = true;
  seq->duration = std::max(seq->duration, at + child->duration * child->loops);
  world.Extras(s.index).lastStart = at;
  SeqItem item;
  item.start = at;
  item.isChild = true;
  item.child = tween.index;
  world.AddItem(s.index, std::move(item));
}

void AddCallback(const Sequence& s, TweenCallback fn, double at) {
  Node* seq = Buildable(s);
  if (!seq) return;
  // A callback past the end lengthens the sequence. lastStart is left alone, so a later Join still
  // pairs with the tween or wait before the callback.
  seq->duration = std::max(seq->duration, at);
  SeqItem item;
  item.start = at;
  item.callback = std::move(fn);
  TweenWorld::Get().AddItem(s.index, std::move(item));
}

}  // namespace

Sequence Sequence::Append(TweenHandle tween) const {
  if (Node* n = Buildable(*this)) AddTween(*this, tween, n->duration);
  return *this;
}

Sequence Sequence::Join(TweenHandle tween) const {
  if (Buildable(*this)) AddTween(*this, tween, TweenWorld::Get().Extras(index).lastStart);
  return *this;
}

Sequence Sequence::Insert(float atSeconds, TweenHandle tween) const {
  AddTween(*this, tween, StartTime(atSeconds));
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  if (Node* n = Buildable(*this)) {
    // Taken before the duration grows: a 0.5 s wait after 2 s leaves lastStart at 2, so a joined
    // tween plays during the wait.
    TweenWorld::Get().Extras(index).lastStart = n->duration;
    n->duration += StartTime(seconds);
  }
  return *this;
}

Sequence Sequence::AppendCallback(TweenCallback fn) const {
  if (Node* n = Buildable(*this)) AddCallback(*this, std::move(fn), n->duration);
  return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, TweenCallback fn) const {
  AddCallback(*this, std::move(fn), StartTime(atSeconds));
  return *this;
}

float Sequence::Duration() const {
  Node* n = TweenWorld::Get().Find(*this);
  return n ? static_cast<float>(n->duration) : 0;
}

korvane::Sequence Tweens::Sequence() {
  TweenHandle h;
  tween_detail::NewNode(true, 0, {}, h);
  return tween_detail::MakeHandle<korvane::Sequence>(h);
}

}  // namespace korvane
