#pragma once
// A list of listeners called in the order added (a button's click, a panel's fade events).
#include <functional>
#include <utility>
#include <vector>

namespace korvane {

class UIAction {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // A listener that adds listeners does not run the new ones in this call.
  void Invoke() const {
    for (size_t i = 0, n = listeners_.size(); i < n; ++i) listeners_[i]();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace korvane
