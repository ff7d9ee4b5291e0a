#pragma once
// A bonus pickup. The star (the only kind the game places) makes the snake invincible; it
// spins and cycles through the rainbow while it waits.
#include <cstdint>
#include <string>

#include "level/collectible.h"
#include "platform/tween/numbered_id.h"
#include "platform/tween/sequence.h"

namespace korvane {

enum class BonusType : int32_t { Star = 0, Bomb = 1, Blast = 2 };

class Bonus : public Collectible {
  KORVANE_COMPONENT(Bonus)
  KORVANE_METHODS(Bonus, KORVANE_METHOD(Bonus, BackToPoolAfterShrink))

 public:
  BonusType type = BonusType::Star;

  // Stores the kind; a star starts its spin and colour cycle, replacing any left from an
  // earlier placement.
  void setType(BonusType t);
  void onCollectedByPlayer() override;

  // An endless rainbow cycle on the image, starting at entry i of the table. It plays from
  // the next tween pass, so the caller can still give it an id. Steps last 0.02 s, 0.04 s
  // under the device tier's low-definition setting, where colours also change at once.
  static korvane::Sequence GenerateInvinsibleAnimOnImage(Image& image, int i);
  static const Color kInvincibleColors[7];

 private:
  NumberedId spinId() const;
  NumberedId colorId() const;
};

}  // namespace korvane
