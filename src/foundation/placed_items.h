#pragma once
// Walks what play placed under a container: the copies taken from a pool and switched on, in
// child order (the order in which play put them there).
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace korvane {

template <typename T, typename F>
void ForEachPlaced(const Transform* container, F&& f) {
  if (!container) return;
  for (const GameObject* child : container->children())
    if (child->activeInHierarchy())
      if (const T* item = child->GetComponent<T>(); item && !item->PoolInstanceIsDestroyed()) f(*item);
}

}  // namespace korvane
