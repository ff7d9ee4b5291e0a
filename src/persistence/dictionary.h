#pragma once
// A map that keeps its entries in the order their keys were added, as the profile's maps
// enumerate and so are stored. Lookups are linear: these maps hold a few dozen entries.
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace korvane {

template <class K, class V>
class Dictionary {
 public:
  using Entry = std::pair<K, V>;

  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) (*this)[e.first] = e.second;
  }

  // Adds the key at the end, with a default value, when it is missing.
  V& operator[](const K& key) {
    if (V* v = Find(key)) return *v;
    return entries_.emplace_back(key, V{}).second;
  }
  template <class Q>
  V* Find(const Q& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
  }
  template <class Q>
  const V* Find(const Q& key) const {
    return const_cast<Dictionary*>(this)->Find(key);
  }
  template <class Q>
  bool Contains(const Q& key) const {
    return Find(key) != nullptr;
  }
  template <class Q>
  bool Remove(const Q& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  bool operator==(const Dictionary&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace korvane
