#pragma once
// A numbered block. Every counted contact of a ball with its underside takes 1 from the value
// (4 while the snake is invincible) and scores as much; at 0 or below it breaks, may drop a
// ball pickup, and goes back to its pool. Its colour follows its value.
#include <cstdint>
#include <string_view>

#include "level/spawn_item.h"
#include "platform/core/math.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace korvane {

struct Collision;

class Block : public SpawnItem {
  KORVANE_COMPONENT(Block)
 public:
  Ref<BoxCollider> boxCollider;
  Ref<Image> colorImage;
  Ref<Text> valueTextComponent;
  Color blockColor;

  // Copied from the device tier at start: fire balls of the star switch to discrete contacts.
  static inline bool LowCollisionOnInvincible = false;
  static constexpr std::string_view ballTag = "Ball";
  // Run figures of this process: blocks broken by hits (a revive's clearing included).
  static inline long long blocksBroken = 0;
  static void ResetStatics() { blocksBroken = 0; }

  int32_t Value() const { return value; }
  // A different number redraws the block; the same number does nothing.
  void SetValue(int32_t v);
  int32_t getOriginalValue() const { return originalValue; }
  // A new placement by the generator: the value it is given is its original value, and no ball
  // but fire balls has touched it yet.
  void Place(int32_t v);
  // Which placement this is, unique in the process: a pooled block comes back as the same
  // object, and only this tells the snake that it is a new block. 0 before the first.
  uint64_t Placement() const { return placement; }

  float Extent() const override;
  virtual void OnValueChange();

  // One counted hit.
  void Hit();
  // Breaks the block: a possible ball pickup, the break effect if asked for, back to the pool.
  void Kill(bool withEffect);
  // The break effect at a position in the colour of a value (also used by the revive).
  static void createKillVFX(Vector3 position, int32_t originalValue);
  // The contact rules: first contact point only, from below, by a ball.
  void UpdateCollision(const Collision& collision);
  void OnCollisionEnter(const Collision& collision) override { UpdateCollision(collision); }
  void OnCollisionStay(const Collision& collision) override { UpdateCollision(collision); }
  void setAsBomb();

 protected:
  void OnEnable() override { OnValueChange(); }

 private:
  int32_t value = 0;
  int32_t originalValue = -1;  // -1 until a value of 1 or more was shown in this placement
  uint64_t placement = 0;
  static inline uint64_t placements = 0;  // never reset: placements stay unique across scenes
  bool hitOnlyByFireBall = true;
};

}  // namespace korvane
