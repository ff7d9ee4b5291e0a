#pragma once
// Walking, moving, picking and shuffling list items. No state; random picks use the global
// random source.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/random.h"

namespace korvane::EnumeratorExtensions {

template <typename Seq, typename F>
Seq& ForEach(Seq& items, F&& action) {
  for (auto& item : items) action(item);
  return items;
}

// From the last index down to 0, so that the action may remove the item it is given.
template <typename T, typename F>
void Each(std::vector<T>& items, F&& action) {
  for (size_t i = items.size(); i-- > 0;) action(items[i], static_cast<int>(i));
}

// The destination index counts after the removal; out-of-range indexes change nothing.
template <typename T>
void MoveItem(std::vector<T>& items, int from, int to) {
  int n = static_cast<int>(items.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return;
  T item = std::move(items[static_cast<size_t>(from)]);
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, std::move(item));
}

// The list must not be empty.
template <typename T>
const T& PickRandom(const std::vector<T>& items) {
  return items[static_cast<size_t>(Random::Range(0, static_cast<int>(items.size())))];
}

// A fresh order each call: every item gets a random 128-bit key and the items are sorted by it.
template <typename T>
std::vector<T> Shuffle(const std::vector<T>& items) {
  struct Keyed {
    uint64_t hi, lo;
    size_t index;
  };
  std::vector<Keyed> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) keys.push_back({Random::Bits(), Random::Bits(), i});
  std::sort(keys.begin(), keys.end(),
            [](const Keyed& a, const Keyed& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; });
  std::vector<T> out;
  out.reserve(items.size());
  for (const Keyed& k : keys) out.push_back(items[k.index]);
  return out;
}

template <typename T>
std::vector<T> PickRandom(const std::vector<T>& items, int count) {
  std::vector<T> shuffled = Shuffle(items);
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) < shuffled.size()) shuffled.resize(static_cast<size_t>(count));
  return shuffled;
}

// Every value of an enumeration whose members run from `first` to `last` without gaps.
template <typename E>
std::vector<E> GetValues(E first, E last) {
  std::vector<E> out;
  for (auto v = static_cast<long long>(first); v <= static_cast<long long>(last); ++v) out.push_back(static_cast<E>(v));
  return out;
}

}  // namespace korvane::EnumeratorExtensions
