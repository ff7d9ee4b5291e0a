#pragma once
// Internal: one pooled tween or sequence, and the place its value plug lives. Only the tween
// library includes this.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/tween/tween.h"

namespace korvane::tween_detail {

// Frame times are float sums; an end this close counts as reached, so that 50 steps of
// 0.02f finish a 1 s tween on the 50th step rather than the 51st.
inline constexpr double kTimeEpsilon = 1e-5;

struct Node;

// What a tween animates. `begin` reads the start value (and makes a relative end absolute);
// `apply` writes the value at eased progress `eased` of loop `loopOffset` (the number of
// finished loops for Incremental, else 0). `target` is the live target or null.
struct PlugOps {
  void (*begin)(Node& node, Object* target);
  void (*apply)(Node& node, Object* target, float eased, float loopOffset);
  void (*destroy)(Node& node);
};

enum class State : unsigned char { Free, Alive, Done };

struct SeqItem {
  double start = 0;
  bool done = false;   // in the current loop
  bool isChild = false;
  uint32_t child = 0;  // a nested tween or sequence, else the item is a callback
  TweenCallback callback;
};

inline constexpr std::size_t kPlugBytes = 96;
inline constexpr int kCallbackSlots = 5;

// The part of a tween read on every step: 64 bytes of state, then its plug.
struct Node {
  uint32_t generation = 1;
  State state = State::Free;
  bool isSequence = false;
  bool nested = false;   // driven by the sequence it is in, not by the frame loop
  bool begun = false;    // its clock has been read once
  bool started = false;  // OnStart ran and the start value was read
  bool relative = false;
  bool independent = false;
  bool targetFixed = false;  // the plug animates its target, so it cannot be changed
  UpdateType update = UpdateType::Normal;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  unsigned char callbacks = 0;  // bit i: a callback in slot i (CallbackSlot order)
  int loops = 1;                // -1: forever
  int completedLoops = 0;
  double duration = 0;  // one loop; for a sequence, the end of its last item
  double rate = 0;      // 1 / duration for a tween (0 when instant), to spare a division a step
  double position = 0;  // of a root, since its start: negative during the delay
  ObjectHandle target;
  const PlugOps* ops = nullptr;
  alignas(16) unsigned char plug[kPlugBytes];

  bool Has(CallbackSlot slot) const { return callbacks & (1u << static_cast<int>(slot)); }
};

// The part read when something happens: creation, lookups, callbacks, sequence items.
struct NodeExtras {
  double createdScaled = 0, createdUnscaled = 0, createdFixed = 0;
  double delay = 0;
  std::size_t idHash = 0;
  std::string id;
  TweenCallback callbacks[kCallbackSlots];
  std::vector<SeqItem> items;  // sorted by start; kept in place so that its capacity is reused
  double lastStart = 0;        // where Join puts the next item
  TweenCallback& Callback(CallbackSlot slot) { return callbacks[static_cast<int>(slot)]; }
};

// A plug that fits is kept inside the node; a larger one is moved to the heap.
template <typename P>
inline constexpr bool kPlugInPlace = sizeof(P) <= kPlugBytes && alignof(P) <= 16;

template <typename P>
P& PlugOf(Node& n) {
  if constexpr (kPlugInPlace<P>) return *std::launder(reinterpret_cast<P*>(n.plug));
  else return **std::launder(reinterpret_cast<P**>(n.plug));
}

// Plug types have Begin(Node&, Object*) and Apply(Object*, float eased, float loopOffset).
template <typename P>
inline constexpr PlugOps kPlugOps{
    [](Node& n, Object* t) { PlugOf<P>(n).Begin(n, t); },
    [](Node& n, Object* t, float e, float k) { PlugOf<P>(n).Apply(t, e, k); },
    [](Node& n) {
      if constexpr (kPlugInPlace<P>) PlugOf<P>(n).~P();
      else delete &PlugOf<P>(n);
    }};

template <typename P, typename... A>
P& EmplacePlug(Node& n, A&&... args) {
  if constexpr (kPlugInPlace<P>) ::new (static_cast<void*>(n.plug)) P{std::forward<A>(args)...};
  else ::new (static_cast<void*>(n.plug)) P*(new P{std::forward<A>(args)...});
  n.ops = &kPlugOps<P>;
  return PlugOf<P>(n);
}

// A new root tween of one loop of `duration` seconds, playing from now. A plug that animates
// its target gets it here, fixed. Callers fill in the plug at once.
Node& NewNode(bool isSequence, float duration, ObjectHandle fixedTarget, TweenHandle& handle);

template <typename H>
H MakeHandle(const TweenHandle& h) {
  H out;
  out.index = h.index;
  out.generation = h.generation;
  return out;
}

// Creates a tween with plug P built from `args`.
template <typename P, typename... A>
Tween MakeTween(ObjectHandle fixedTarget, float duration, A&&... args) {
  TweenHandle h;
  Node& n = NewNode(false, duration, fixedTarget, h);
  EmplacePlug<P>(n, std::forward<A>(args)...);
  return MakeHandle<Tween>(h);
}

}  // namespace korvane::tween_detail
