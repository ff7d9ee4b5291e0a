#pragma once
// A bonus pickup. The star (the only kind the game places) makes the snake invincible; it
// spins and cycles through the rainbow while it waits.
#include <cstdint>
#include <string>

#include "level/collectible.h"
#include "platform/tween/numbered_id.h"
#include "platform/tween/sequence.h"
#include "snake/invincible_colors.h"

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

  // The endless rainbow cycle on the image, starting at entry i; the snake's balls wear it
  // too, so it lives with them (InvincibleColors).
  static korvane::Sequence GenerateInvinsibleAnimOnImage(Image& image, int i) {
    return InvincibleColors::Cycle(image, i);
  }

 private:
  NumberedId spinId() const;
  NumberedId colorId() const;
};

}  // namespace korvane
