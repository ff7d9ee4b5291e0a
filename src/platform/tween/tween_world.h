#pragma once
// Internal: the pool of every tween and the update passes. Nodes sit in fixed blocks, so a
// Node& stays valid while callbacks create more tweens; a node is freed (and its slot reused)
// only by the pass that drops it from its list, never while one of its callbacks runs.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/tween/tween_node.h"

namespace korvane::tween_detail {

class TweenWorld {
 public:
  static TweenWorld& Get();
  TweenWorld() = default;
  TweenWorld(const TweenWorld&) = delete;
  TweenWorld& operator=(const TweenWorld&) = delete;
  ~TweenWorld() { Clear(); }

  Node& At(uint32_t index) { return blocks_[index >> kBlockShift]->nodes[index & kBlockMask]; }
  NodeExtras& Extras(uint32_t index) { return blocks_[index >> kBlockShift]->extras[index & kBlockMask]; }
  // The node of a handle while it is active; null once completed, killed or freed.
  Node* Find(const TweenHandle& h);

  Node& Create(bool isSequence, double duration, TweenHandle& handle);
  // Blocks for `nodes` nodes and spare item lists for `sequences` sequences.
  void Reserve(size_t nodes, size_t sequences);
  // One spare item list with room for `items`.
  void ReserveSequenceItems(size_t items);
  void RunPass(UpdateType type);
  void SetUpdate(uint32_t index, UpdateType type, bool independent);
  void Kill(uint32_t index, bool complete);
  // Kills every active root tween for which `match(index, node)` holds; returns how many.
  template <typename Match>
  int KillWhere(Match match, bool complete);
  // Calls f(index, node) for every active root tween; f must not start or end tweens.
  template <typename F>
  void ForEachActive(F f);
  // Whether a node or anything nested in it has this target.
  bool Touches(uint32_t index, ObjectHandle target);
  // Frees everything without firing callbacks (a new engine starts clean).
  void Clear();
  void AddItem(uint32_t sequence, SeqItem item);

 private:
  static constexpr int kBlockShift = 8;
  static constexpr int kBlockSize = 1 << kBlockShift;
  static constexpr uint32_t kBlockMask = kBlockSize - 1;
  static constexpr size_t kReservedSequenceItems = 16;
  static constexpr size_t kSpareItemListsPerBlock = 8;
  static constexpr size_t kReservedIdChars = 31;
  struct Block {
    Node nodes[kBlockSize];
    NodeExtras extras[kBlockSize];
  };
  struct Entry {
    uint32_t index, generation;  // generation 0: an entry left behind, removed after the pass
  };

  void Step(uint32_t index, double dt);
  void Begin(uint32_t root, uint32_t index, Object* target);
  bool Goto(uint32_t root, uint32_t index, double position, Object* target);
  bool GotoTween(uint32_t root, uint32_t index, double position, Object* target);
  bool GotoSequence(uint32_t root, uint32_t index, double position);
  bool PlayItems(uint32_t root, uint32_t index, double upTo);
  bool PlayChildren(uint32_t root, uint32_t index, size_t count, double upTo);
  void RestartLoop(uint32_t index);
  void Finish(uint32_t index);
  void End(uint32_t index);
  bool Fire(uint32_t root, uint32_t index, CallbackSlot slot);
  bool Fire(uint32_t root, TweenCallback& fn);
  void Release(uint32_t index);
  void FreeNode(uint32_t index);
  void AddBlock();
  std::vector<Entry>& List(UpdateType t) { return lists_[static_cast<int>(t)]; }

  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<uint32_t> free_;
  std::vector<std::vector<SeqItem>> spareItems_;  // item lists of freed sequences, for new ones
  std::vector<Entry> lists_[3];  // the root tweens of each update kind
  int passDepth_ = 0;
};

template <typename Match>
int TweenWorld::KillWhere(Match match, bool complete) {
  int killed = 0;
  for (auto& list : lists_) {
    // Indexes, not iterators: callbacks run by the kills may add tweens to the list.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
      Entry e = list[i];
      Node& node = At(e.index);
      if (node.generation != e.generation || node.state != State::Alive || node.nested || !match(e.index, node))
        continue;
      Kill(e.index, complete);
      ++killed;
    }
  }
  return killed;
}

template <typename F>
void TweenWorld::ForEachActive(F f) {
  for (const auto& list : lists_)
    for (const Entry& e : list) {
      Node& n = At(e.index);
      if (n.generation == e.generation && n.state == State::Alive && !n.nested) f(e.index, n);
    }
}

}  // namespace korvane::tween_detail
