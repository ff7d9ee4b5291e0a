#include "platform/tween/tween_world.h"

#include <algorithm>
#include <iterator>
#include <climits>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/time_state.h"

namespace korvane::tween_detail {
namespace {

// A huge step over tiny loops fires at most this many loop ends, and catches up over frames.
constexpr int kMaxLoopsPerStep = 1000;

// Time since the node was made, in the clock of its update kind.
double SinceCreation(const Node& n, const NodeExtras& x) {
  const detail::TimeState& c = detail::Clock();
  double d;
  if (n.update == UpdateType::Fixed) {
    d = c.fixedTime - x.createdFixed;
    if (n.independent) d = c.timeScale > 0 ? d / c.timeScale : 0;
  } else {
    d = n.independent ? c.unscaledTime - x.createdUnscaled : c.time - x.createdScaled;
  }
  return std::max(d, 0.0);
}

// Runs a callback kept in a node. It is moved out while it runs, so that it may replace itself
// and is not run again from inside itself.
void Call(TweenCallback& fn) {
  if (!fn) return;
  TweenCallback running = std::move(fn);
  running();
  if (!fn) fn = std::move(running);
}

}  // namespace

TweenWorld& TweenWorld::Get() {
  static TweenWorld world;
  return world;
}

Node* TweenWorld::Find(const TweenHandle& h) {
  if (h.generation == 0 || (h.index >> kBlockShift) >= blocks_.size()) return nullptr;
  Node& n = At(h.index);
  return n.generation == h.generation && n.state == State::Alive ? &n : nullptr;
}

void TweenWorld::AddBlock() {
  auto base = static_cast<uint32_t>(blocks_.size() * kBlockSize);
  blocks_.push_back(std::make_unique<Block>());
  // Room for an id in every node, so that naming a tween allocates nothing once the blocks are
  // made (ids longer than a short string's buffer, such as "BonusColors" + an instance id).
  for (NodeExtras& x : blocks_.back()->extras) x.id.reserve(kReservedIdChars);
  // Reserved for every node, so that freeing never allocates, and a list entry for each (an
  // update list holds each running root tween once, and a node runs in one list at a time).
  const size_t nodes = blocks_.size() * kBlockSize;
  free_.reserve(nodes);
  for (auto& list : lists_) list.reserve(nodes);
  // Item lists for sequences go from a freed sequence to the next one made, so that once as
  // many sequences have run at once as ever will, making one allocates nothing; each block
  // brings a few ready ones, with room for 16 items (every sequence the game builds fits; the
  // star's colour cycle is the longest, with 14).
  spareItems_.reserve(nodes);
  for (size_t i = 0; i < kSpareItemListsPerBlock; ++i) {
    spareItems_.emplace_back();
    spareItems_.back().reserve(kReservedSequenceItems);
  }
  for (uint32_t i = kBlockSize; i-- > 0;) free_.push_back(base + i);
}

void TweenWorld::Reserve(size_t nodes, size_t sequences) {
  while (blocks_.size() * kBlockSize < nodes) AddBlock();
  if (spareItems_.capacity() < sequences) spareItems_.reserve(sequences);
  while (spareItems_.size() < sequences) {
    spareItems_.emplace_back();
    spareItems_.back().reserve(kReservedSequenceItems);
  }
}

Node& TweenWorld::Create(bool isSequence, double duration, TweenHandle& handle) {
  if (free_.empty()) AddBlock();
  const uint32_t index = free_.back();
  free_.pop_back();
  Node& n = At(index);
  const uint32_t generation = n.generation;
  n = Node{};
  n.generation = generation;
  n.state = State::Alive;
  n.isSequence = isSequence;
  n.duration = duration;
  n.rate = duration > 0 && !isSequence ? 1 / duration : 0;
  NodeExtras& x = Extras(index);  // emptied when freed; only the plain values are left over
  if (isSequence && x.items.capacity() == 0 && !spareItems_.empty()) {
    x.items = std::move(spareItems_.back());
    spareItems_.pop_back();
  }
  const detail::TimeState& c = detail::Clock();
  x.createdScaled = c.time;
  x.createdUnscaled = c.unscaledTime;
  x.createdFixed = c.fixedTime;
  x.delay = x.lastStart = 0;
  x.idHash = 0;
  List(UpdateType::Normal).push_back({index, generation});
  handle.index = index;
  handle.generation = generation;
  return n;
}

void TweenWorld::RunPass(UpdateType type) {
  const detail::TimeState& c = detail::Clock();
  const double frame = c.deltaTime, unscaled = c.unscaledDeltaTime, fixed = c.fixedDeltaTime;
  const double fixedReal = c.timeScale > 0 ? fixed / c.timeScale : 0;
  auto& list = List(type);
  ++passDepth_;
  // Entries that leave are blanked and removed after the walk, so that kills and lookups from
  // callbacks see every tween once. Tweens made meanwhile wait for the next pass.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    const Entry e = list[i];
    Node& n = At(e.index);
    if (n.generation != e.generation || n.nested) {
      list[i].generation = 0;  // stale: freed, or now played by a sequence
      continue;
    }
    if (n.state == State::Alive) {
      Step(e.index, type == UpdateType::Fixed ? (n.independent ? fixedReal : fixed) : (n.independent ? unscaled : frame));
      if (n.state == State::Alive) continue;
    }
    list[i].generation = 0;
    FreeNode(e.index);  // none of its callbacks is running now
  }
  std::erase_if(list, [](const Entry& e) { return e.generation == 0; });
  --passDepth_;
}

void TweenWorld::SetUpdate(uint32_t index, UpdateType type, bool independent) {
  Node& n = At(index);
  n.independent = independent;
  if (n.update == type || n.nested) {
    n.update = type;
    return;
  }
  // Moved at once, so that it runs in the very next pass of its kind (the physics steps come
  // before the other passes in a frame). Its entry is usually the last of the old list.
  auto& old = List(n.update);
  for (size_t i = old.size(); i-- > 0;)
    if (old[i].index == index && old[i].generation == n.generation) {
      old[i].generation = 0;
      break;
    }
  n.update = type;
  List(type).push_back({index, n.generation});
}

void TweenWorld::Step(uint32_t index, double dt) {
  Node& n = At(index);
  Object* target = nullptr;
  if (!n.target.IsNull() && !(target = Object::Resolve(n.target))) {
    Kill(index, false);  // the target is gone: stop without touching it
    return;
  }
  if (!n.begun) {
    // The first step covers the time since creation: nothing for a tween made earlier in
    // this frame, one frame for a tween made before the frame began.
    n.begun = true;
    const NodeExtras& x = Extras(index);
    n.position = SinceCreation(n, x) - x.delay;
  } else {
    n.position += dt;
  }
  if (n.position < -kTimeEpsilon) return;
  if (!n.started) {
    Begin(index, index, target);
    if (n.state != State::Alive) return;
  }
  if (Goto(index, index, std::max(n.position, 0.0), target)) Finish(index);
}

void TweenWorld::Begin(uint32_t root, uint32_t index, Object* target) {
  Node& n = At(index);
  n.started = true;
  if (!Fire(root, index, CallbackSlot::Start)) return;
  if (n.ops) n.ops->begin(n, target);
}

bool TweenWorld::Fire(uint32_t root, uint32_t index, CallbackSlot slot) {
  return !At(index).Has(slot) || Fire(root, Extras(index).Callback(slot));
}

bool TweenWorld::Fire(uint32_t root, TweenCallback& fn) {
  Call(fn);
  return At(root).state == State::Alive;
}

bool TweenWorld::Goto(uint32_t root, uint32_t index, double position, Object* target) {
  return At(index).isSequence ? GotoSequence(root, index, position) : GotoTween(root, index, position, target);
}

bool TweenWorld::GotoTween(uint32_t root, uint32_t index, double position, Object* target) {
  Node& n = At(index);
  if (n.loops > 0 && n.completedLoops >= n.loops) return true;
  int loop;
  float progress = 1;
  bool finished = false;
  if (n.duration <= 0) {
    // An instant tween ends at once; looping forever it ends a loop each update.
    finished = n.loops > 0;
    loop = finished ? n.loops - 1 : n.completedLoops;
  } else if (n.loops > 0 && position >= n.duration * n.loops - kTimeEpsilon) {
    finished = true;
    loop = n.loops - 1;
  } else {
    // Positions are never negative, so truncation is the floor (and cheaper than std::floor).
    const double x = position * n.rate;
    const double shifted = x + kTimeEpsilon * n.rate;
    loop = shifted >= INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(shifted);
    progress = static_cast<float>(std::clamp(x - loop, 0.0, 1.0));
  }
  float t = n.loopType == LoopType::Yoyo && (loop & 1) ? 1 - progress : progress;
  float loopOffset = n.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
  n.ops->apply(n, target, EaseValue(n.ease, t), loopOffset);
  if (!Fire(root, index, CallbackSlot::Update)) return false;
  int reached = finished ? n.loops : (n.duration <= 0 ? n.completedLoops + 1 : loop);
  if (reached - n.completedLoops > kMaxLoopsPerStep) n.completedLoops = reached - kMaxLoopsPerStep;
  while (n.completedLoops < reached) {
    ++n.completedLoops;
    if (!Fire(root, index, CallbackSlot::StepComplete)) return false;
  }
  if (finished && n.nested) Fire(root, index, CallbackSlot::Complete);  // a root completes in Finish
  return finished;
}

bool TweenWorld::GotoSequence(uint32_t root, uint32_t index, double position) {
  Node& s = At(index);
  if (s.loops > 0 && s.completedLoops >= s.loops) return true;
  for (int crossed = 0;; ++crossed) {
    const double local = position - s.completedLoops * s.duration;
    const bool loopEnds = local >= s.duration - kTimeEpsilon;
    if (!PlayItems(root, index, loopEnds ? s.duration : local)) return false;
    if (!loopEnds) break;
    const bool finished = s.loops > 0 && s.completedLoops + 1 >= s.loops;
    if (finished && !Fire(root, index, CallbackSlot::Update)) return false;
    ++s.completedLoops;
    if (!Fire(root, index, CallbackSlot::StepComplete)) return false;
    if (finished) {
      if (s.nested) Fire(root, index, CallbackSlot::Complete);
      return true;
    }
    RestartLoop(index);
    // An empty sequence loops once per update.
    if (s.duration <= kTimeEpsilon || crossed + 1 >= kMaxLoopsPerStep) break;
  }
  Fire(root, index, CallbackSlot::Update);
  return false;
}

bool TweenWorld::PlayItems(uint32_t root, uint32_t index, double upTo) {
  // The items do not move while the sequence plays: nothing can be added once it has begun.
  auto& items = Extras(index).items;
  for (size_t i = 0; i < items.size() && items[i].start <= upTo + kTimeEpsilon; ++i) {
    SeqItem& item = items[i];
    if (item.isChild || item.done) continue;
    // The tweens before a callback reach its time first, so that a long frame keeps the order.
    if (!PlayChildren(root, index, i, item.start)) return false;
    item.done = true;
    if (!Fire(root, item.callback)) return false;
  }
  return PlayChildren(root, index, items.size(), upTo);
}

bool TweenWorld::PlayChildren(uint32_t root, uint32_t index, size_t count, double upTo) {
  auto& items = Extras(index).items;
  for (size_t i = 0; i < count && items[i].start <= upTo + kTimeEpsilon; ++i) {
    SeqItem& item = items[i];
    if (!item.isChild || item.done) continue;
    Node& c = At(item.child);
    Object* target = nullptr;
    if (!c.target.IsNull() && !(target = Object::Resolve(c.target))) {
      item.done = true;  // its target is gone; the rest of the sequence plays on
      continue;
    }
    if (!c.started) {
      Begin(root, item.child, target);
      if (At(root).state != State::Alive) return false;
    }
    bool finished = Goto(root, item.child, upTo - item.start, target);
    if (At(root).state != State::Alive) return false;
    item.done = finished;
  }
  return true;
}

void TweenWorld::RestartLoop(uint32_t index) {
  // Nested tweens keep the start values read in the first loop, so every loop plays the same.
  for (SeqItem& item : Extras(index).items) {
    item.done = false;
    if (!item.isChild) continue;
    At(item.child).completedLoops = 0;
    if (At(item.child).isSequence) RestartLoop(item.child);
  }
}

void TweenWorld::Finish(uint32_t index) {
  At(index).state = State::Done;  // inside OnComplete the tween already reads as ended
  Fire(index, index, CallbackSlot::Complete);
  End(index);
}

void TweenWorld::End(uint32_t index) {
  At(index).state = State::Done;
  for (SeqItem& item : Extras(index).items)
    if (item.isChild) End(item.child);
  Fire(index, index, CallbackSlot::Kill);
}

void TweenWorld::Kill(uint32_t index, bool complete) {
  Node& n = At(index);
  if (n.state != State::Alive || n.nested) return;
  Object* target = nullptr;
  if (complete && (n.target.IsNull() || (target = Object::Resolve(n.target)))) {
    if (!n.started) {
      Begin(index, index, target);
      if (n.state != State::Alive) return;
    }
    if (n.loops < 0) n.loops = n.completedLoops + 1;
    if (Goto(index, index, n.duration * n.loops, target)) {
      Finish(index);
      return;
    }
    if (n.state != State::Alive) return;  // a callback on the way ended it
  }
  End(index);
}

bool TweenWorld::Touches(uint32_t index, ObjectHandle target) {
  if (At(index).target == target) return true;
  for (const SeqItem& item : Extras(index).items)
    if (item.isChild && Touches(item.child, target)) return true;
  return false;
}

void TweenWorld::ReserveSequenceItems(size_t items) {
  for (const auto& spare : spareItems_)
    if (spare.capacity() >= items) return;
  spareItems_.emplace(spareItems_.begin())->reserve(items);
}

void TweenWorld::AddItem(uint32_t sequence, SeqItem item) {
  auto& items = Extras(sequence).items;
  if (items.size() == items.capacity())
    for (auto& spare : spareItems_)
      if (spare.capacity() > items.size()) {
        spare.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        items.clear();
        std::swap(items, spare);
        break;
      }
  // Items at the same time keep the order they were added in.
  auto at = std::upper_bound(items.begin(), items.end(), item.start,
                             [](double start, const SeqItem& i) { return start < i.start; });
  items.insert(at, std::move(item));
}

void TweenWorld::Release(uint32_t index) {
  Node& n = At(index);
  NodeExtras& x = Extras(index);
  if (n.ops) n.ops->destroy(n);
  n.ops = nullptr;
  x.items.clear();
  // The lists a long sequence grew wait at the front: new sequences take from the back, so a
  // large one stays for the next sequence that outgrows its own.
  if (x.items.capacity() > kReservedSequenceItems) {
    spareItems_.insert(spareItems_.begin(), std::move(x.items));
    x.items = std::vector<SeqItem>();
  } else if (x.items.capacity() > 0) {
    spareItems_.push_back(std::move(x.items));
    x.items = std::vector<SeqItem>();
  }
  x.id.clear();
  for (TweenCallback& fn : x.callbacks) fn.Reset();
  n.state = State::Free;
  if (++n.generation == 0) n.generation = 1;
}

void TweenWorld::FreeNode(uint32_t index) {
  for (const SeqItem& item : Extras(index).items)
    if (item.isChild) FreeNode(item.child);
  Release(index);
  free_.push_back(index);
}

void TweenWorld::Clear() {
  if (passDepth_ > 0) {
    Log::Error("tween: the tweens cannot be cleared from inside a tween callback");
    return;
  }
  for (auto& list : lists_) list.clear();
  free_.clear();
  for (uint32_t i = static_cast<uint32_t>(blocks_.size()) * kBlockSize; i-- > 0;) {
    if (At(i).state != State::Free) Release(i);
    free_.push_back(i);
  }
}

Node& NewNode(bool isSequence, float duration, ObjectHandle fixedTarget, TweenHandle& handle) {
  if (!(duration >= 0) || std::isinf(duration)) {
    Log::Error("tween: a duration must be a finite number of seconds, 0 or more; got " + std::to_string(duration));
    duration = 0;
  }
  Node& n = TweenWorld::Get().Create(isSequence, duration, handle);
  n.target = fixedTarget;
  n.targetFixed = !fixedTarget.IsNull();
  return n;
}

}  // namespace korvane::tween_detail
