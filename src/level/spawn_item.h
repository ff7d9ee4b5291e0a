#pragma once
// The base of everything the level generator places. Each physics step an item whose top
// edge has passed below the generator's window returns itself to its pool.
#include "foundation/pool_base.h"  // completes PoolInstance's pool reference

namespace korvane {

class SpawnItem : public PoolInstance {
 public:
  // The distance from the object's position up to its top edge.
  virtual float Extent() const { return 0; }
  float Top() const;

  // Hooks the game does not call; the last one recycles like falling out of the window.
  virtual void NotifyGameOver() {}
  virtual void NotifyGameStart() {}
  virtual void NotifyLoadGame() {}
  virtual void NotifyLoadGameEnd() { DestroyPoolInstance(); }

 protected:
  void FixedUpdate() override;
};

}  // namespace korvane
