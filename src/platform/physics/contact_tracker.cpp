/*
 * Gathers a step's pairs through Add, then Finish sorts them by key and walks them beside the
 * previous step's sorted keys to tell new touches from lasting ones. Finish empties the gathered
 * pairs, so every Add of a step must precede it. The returned list is overwritten by the next
 * Finish.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>
#include <utility>

namespace korvane::detail {

ContactTracker::ContactTracker() {
  // A full field of blocks, a 100-ball snake and volleys in flight touch a few hundred pairs.
  current_.reserve(1024);
  sorted_.reserve(1024);
  events_.reserve(1024);
  previous_.reserve(1024);
  next_.reserve(1024);
}

void ContactTracker::Add(TouchEvent t) {
  // Both orders of a pair must give one key: serials 7 and 3 become 3 and 7.
  if (t.serialA > t.serialB) {
    std::swap(t.colliderA, t.colliderB);
    std::swap(t.generationA, t.generationB);
    std::swap(t.serialA, t.serialB);
    t.normal = t.normal * -1.0f;
  }
  sorted_.push_back({Key(t), static_cast<uint32_t>(current_.size())});
  current_.push_back(t);
}

const std::vector<TouchEvent>& ContactTracker::Finish() {
  std::sort(sorted_.begin(), sorted_.end(),
            [](const Sorted& a, const Sorted& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
  events_.clear();
  next_.clear();
  size_t p = 0;
  for (size_t i = 0; i < sorted_.size(); ++i) {
    const uint64_t key = sorted_[i].key;
    // Equal keys sort by order of adding, so only the last one passes.
    if (i + 1 < sorted_.size() && sorted_[i + 1].key == key) continue;
    TouchEvent& t = current_[sorted_[i].order];
    while (p < previous_.size() && previous_[p] < key) ++p;
    bool wasTouching = p < previous_.size() && previous_[p] == key;
    // Recorded before the sensor check, or a lasting trigger would enter again every second step.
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
  sorted_.clear();
  return events_;
}

void ContactTracker::Clear() {
  current_.clear();
  sorted_.clear();
  events_.clear();
  previous_.clear();
  next_.clear();
}

}  // namespace korvane::detail
