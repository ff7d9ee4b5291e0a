#pragma once
// Per-object state that is filled in play (a trail's points, an effect's particles): a list with
// room for N items from the start, whose copies start empty with room of their own. Pooled
// objects are copied when their pool grows, so their first use in play allocates nothing.
#include <cstddef>
#include <vector>

namespace korvane {

template <typename T, std::size_t N>
struct ReservedList {
  ReservedList() { items.reserve(N); }
  ReservedList(const ReservedList&) : ReservedList() {}
  ReservedList& operator=(const ReservedList&) {
    items.clear();
    return *this;
  }
  std::vector<T> items;
};

}  // namespace korvane
