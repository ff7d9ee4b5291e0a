/*
 * Returns pooled objects: the instance forwards each request to its pool, which changes the
 * instance's state. Restoring the parent has to come before the return, because the pool ignores
 * that request for an instance already resting.
 */
#include "foundation/pool_base.h"
#include "foundation/pool_instance.h"
#include "platform/core/engine.h"

namespace korvane {

void PoolInstance::Initialize(PoolBase* owner) { pool = owner; }

PoolBase* PoolInstance::GetPool() const { return pool.Get(); }

void PoolInstance::DestroyPoolInstance() {
  if (!canDestroy) return;
  // A virtual call: Pool<T> also files the instance in its resting list.
  if (PoolBase* p = pool.Get()) p->DestroyPoolInstance(this);
  else Destroy(gameObject());
  // Index loop: a callback may add callbacks.
  for (size_t i = 0; i < onDestroyPoolInstance.size(); ++i)
    if (onDestroyPoolInstance[i]) onDestroyPoolInstance[i]();
}

void PoolInstance::RestoreParentBeforeDestroyPoolInstance() {
  if (!canDestroy) return;
  if (PoolBase* p = pool.Get()) p->RestoreParentToInstance(this);
}

void PoolBase::DestroyPoolInstance(PoolInstance* instance) {
  if (!instance || !instance->canDestroy || instance->destroyed) return;
  instance->transform().SetLocalPosition({0, 0, 0});
  // Set before the hook runs, so a return requested from inside the hook is ignored.
  instance->destroyed = true;
  instance->OnDestroy_Pool();
  instance->gameObject()->SetActive(false);
}

void PoolBase::RestoreParentToInstance(PoolInstance* instance) {
  if (!instance || !instance->canDestroy || instance->destroyed) return;
  instance->transform().SetParent(&transform(), false);
}

}  // namespace korvane
