#pragma once
// What every pool does to an instance, whatever kind it pools.
#include "foundation/pool_instance.h"
#include "platform/core/component.h"

namespace korvane {

class PoolBase : public Component {
 public:
  // The most copies a data file may ask a pool to make or warm: enough for any load, and few
  // enough that a typo cannot make the game allocate without end.
  static constexpr int kMaxTunedSize = 10000;

  // Resets the instance's local position, marks it resting and switches it off; its parent
  // stays as it is.
  virtual void DestroyPoolInstance(PoolInstance* instance);
  // Moves an instance in use back under the pool's own object, keeping its local values.
  virtual void RestoreParentToInstance(PoolInstance* instance);

  // Every copy the pool has made, and those resting in it; the rest are in use.
  virtual int CopiesMade() const { return 0; }
  virtual int CopiesResting() const { return 0; }
  // Still making copies ahead of need after its creation (part of loading the scene).
  virtual bool Warming() const { return false; }
  // The copies the pool makes by itself, at creation and ahead of need; any beyond were made
  // because play needed more at once.
  virtual int CopiesPlanned() const { return 0; }
};

}  // namespace korvane
