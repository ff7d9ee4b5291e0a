#pragma once
// The base of every pooled component. An object is either in use (switched on) or resting
// in its pool (switched off); a pool's template can never be returned or re-parented.
#include <functional>
#include <vector>

#include "platform/core/component.h"

namespace korvane {

class PoolBase;

class PoolInstance : public Component {
 public:
  PoolInstance() = default;
  // A copy starts usable and in use, with no callbacks and no pool, whatever the template holds.
  // Room for a few callbacks is made now, while the pool grows, not later in play (the head's
  // pool-return callback comes and goes with every new head).
  PoolInstance(const PoolInstance& other) : Component(other) { onDestroyPoolInstance.reserve(kReservedCallbacks); }

  bool CanDestroy() const { return canDestroy && !destroyed; }
  void SetCanDestroy(bool value) { canDestroy = value; }
  bool PoolInstanceIsDestroyed() const { return destroyed; }
  void SetPoolInstanceIsDestroyed(bool value) { destroyed = value; }
  void Initialize(PoolBase* owner);
  PoolBase* GetPool() const;

  // Returns the object to its pool (or destroys it when no pool made it), then runs the
  // callbacks; ignored for a template.
  virtual void DestroyPoolInstance();
  virtual void OnDestroy_Pool() {}
  virtual void RestoreParentBeforeDestroyPoolInstance();

  std::vector<std::function<void()>> onDestroyPoolInstance;
  static constexpr size_t kReservedCallbacks = 2;

 private:
  friend class PoolBase;
  template <typename T>
  friend class Pool;
  bool canDestroy = true;
  bool destroyed = false;
  Ref<PoolBase> pool;
};

}  // namespace korvane
