#pragma once
// Calls a callback only when one is set.
#include <utility>

namespace korvane::DelegatesExtensions {

template <typename F, typename... Args>
void SafeInvoke(const F& callback, Args&&... args) {
  if (callback) callback(std::forward<Args>(args)...);
}

}  // namespace korvane::DelegatesExtensions
