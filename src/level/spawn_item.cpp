#include "level/spawn_item.h"

#include "level/spawner.h"
#include "platform/core/transform.h"

namespace korvane {

float SpawnItem::Top() const { return transform().position().y + Extent(); }

void SpawnItem::FixedUpdate() {
  // An item exactly at the bottom stays; only one strictly below it goes.
  const Spawner* spawner = Spawner::Instance();
  if (spawner && Top() < spawner->Bottom()) DestroyPoolInstance();
}

}  // namespace korvane
