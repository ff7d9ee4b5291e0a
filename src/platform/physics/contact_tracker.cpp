/*
 * Add gathers a step's pairs; Finish sorts them and walks them alongside the previous step's
 * sorted keys to tell entering from staying. Finish has to run after a step without contacts too,
 * or parted pairs would still count as touching.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>
#include <utility>

namespace korvane::detail {

ContactTracker::ContactTracker() {
  // A full field of blocks, a 100-ball snake and volleys in flight touch a few hundred pairs.
  current_.reserve(1024);
  events_.reserve(1024);
  previous_.reserve(1024);
  next_.reserve(1024);
}

void ContactTracker::Add(TouchEvent t) {
  if (t.serialA > t.serialB) {
    std::swap(t.colliderA, t.colliderB);
    std::swap(t.generationA, t.generationB);
    std::swap(t.serialA, t.serialB);
    // The normal runs from A to B, so it flips with the swap.
    t.normal = t.normal * -1.0f;
  }
  current_.push_back({t, static_cast<uint32_t>(current_.size())});
}

const std::vector<TouchEvent>& ContactTracker::Finish() {
  std::sort(current_.begin(), current_.end(), [](const Added& a, const Added& b) {
    uint64_t ka = Key(a.touch), kb = Key(b.touch);
    return ka != kb ? ka < kb : a.order < b.order;
  });
  events_.clear();
  next_.clear();
  size_t p = 0;
  for (size_t i = 0; i < current_.size(); ++i) {
    TouchEvent& t = current_[i].touch;
    uint64_t key = Key(t);
    // Equal keys are sorted by order of adding, so only the last is kept.
    if (i + 1 < current_.size() && Key(current_[i + 1].touch) == key) continue;
    while (p < previous_.size() && previous_[p] < key) ++p;
    bool wasTouching = p < previous_.size() && previous_[p] == key;
    // Recorded for sensors too, even when no event follows; otherwise a resting sensor pair would
    // enter again every second step.
    next_.push_back(key);
    if (t.sensor) {
      if (wasTouching) continue;
      t.kind = TouchEvent::Kind::TriggerEnter;
    } else {
      t.kind = wasTouching ? TouchEvent::Kind::CollisionStay : TouchEvent::Kind::CollisionEnter;
    }
    events_.push_back(t);
  }
  previous_.swap(next_);
  current_.clear();
  return events_;
}

void ContactTracker::Clear() {
  current_.clear();
  events_.clear();
  previous_.clear();
  next_.clear();
}

}  // namespace korvane::detail
