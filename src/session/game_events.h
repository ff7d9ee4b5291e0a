#pragma once
// The game's events, the one place where listeners hook in: audio (a block hit plays a note),
// the leaderboard (a run end submits the score), the shop (a wallet change refreshes it).
// Every part may fire them; the session is below all the parts that do.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"

namespace korvane {

// Callbacks called in the order they were added. Adding may allocate (listeners join when the
// scene is built); firing never does. A callback may add or remove listeners, itself
// included: one added while the list fires is first called at the next firing.
template <typename... Args>
class EventList {
 public:
  using Callback = std::function<void(Args...)>;
  using Handle = int32_t;

  Handle Add(Callback callback) {
    const Handle handle = next_++;
    (firing_ > 0 ? pending_ : entries_).push_back({handle, std::move(callback), true});
    return handle;
  }
  void Remove(Handle handle) {
    for (std::vector<Entry>* list : {&entries_, &pending_})
      for (Entry& e : *list)
        if (e.handle == handle) e.live = false;
    if (firing_ == 0) Compact();
  }
  void Fire(Args... args) {
    ++firing_;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].live) entries_[i].callback(args...);
    if (--firing_ == 0) Compact();
  }
  void Clear() {
    for (std::vector<Entry>* list : {&entries_, &pending_})
      for (Entry& e : *list) e.live = false;
    if (firing_ == 0) Compact();
  }
  size_t size() const {
    size_t n = 0;
    for (const std::vector<Entry>* list : {&entries_, &pending_})
      for (const Entry& e : *list) n += e.live ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    Handle handle;
    Callback callback;
    bool live;
  };
  // Outside a firing only: drops removed listeners and joins those added meanwhile.
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    for (Entry& e : pending_)
      if (e.live) entries_.push_back(std::move(e));
    pending_.clear();
  }
  std::vector<Entry> entries_;
  std::vector<Entry> pending_;  // added while firing
  Handle next_ = 1;
  int firing_ = 0;
};

// What a shop cell sounds: a paid tap, an unlock, a tap the wallet cannot cover.
enum class ShopSound : uint8_t { Tap, Unlock, Refused };

// Class-wide: listeners that belong to a scene object remove themselves when it goes.
struct GameEvents {
  // A block took a hit and survived: its value now, where it is.
  static inline EventList<int32_t, Vector3> OnBlockHit;
  // A block broke: the value it was placed with, where it was.
  static inline EventList<int32_t, Vector3> OnBlockBroken;
  // A run started (from the menu, the offline reward panel or a revive).
  static inline EventList<> OnRunStarted;
  // The snake lost its last ball in a run: the run's score, already paid into the wallet.
  static inline EventList<int32_t> OnRunEnded;
  // The wallet's money changed: its value now.
  static inline EventList<int32_t> OnWalletChanged;
  // A ball pickup was collected during a run: the balls it gave.
  static inline EventList<int32_t> OnBallPickupCollected;
  // The star bonus was collected.
  static inline EventList<> OnStarCollected;
  // The game-over count-up: one step (the step's note index), then the end of the count.
  static inline EventList<int32_t> OnScoreCountStep;
  static inline EventList<> OnScoreCounted;
  // The skin in use changed: its index in the shop's list.
  static inline EventList<int32_t> OnSkinChanged;
  // A shop cell's feedback note.
  static inline EventList<ShopSound> OnShopSound;

  // Removes every listener of every event (tests).
  static void Clear() {
    OnBlockHit.Clear();
    OnBlockBroken.Clear();
    OnRunStarted.Clear();
    OnRunEnded.Clear();
    OnWalletChanged.Clear();
    OnSkinChanged.Clear();
    OnShopSound.Clear();
    OnBallPickupCollected.Clear();
    OnStarCollected.Clear();
    OnScoreCountStep.Clear();
    OnScoreCounted.Clear();
  }
};

}  // namespace korvane
