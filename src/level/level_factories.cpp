/*
 * Hands out the level's pooled objects, switched on. All kinds but the mixer go through Take,
 * which clears leftover motion and restores the scale. The switch comes after the parenting
 * because activation runs OnEnable.
 */
#include "level/level_factories.h"

#include "level/item_skin_link.h"
#include "platform/tween/tweens.h"

namespace korvane {
namespace {

template <typename T>
T* SwitchOn(T* item) {
  item->gameObject()->SetActive(true);
  return item;
}

}  // namespace

Block* BlockFactory::CreateBlock() { return SwitchOn(Take()); }
Bar* BarFactory::CreateBar() { return SwitchOn(Take()); }

Mixer* MixerFactory::CreateMixer() {
  // The pool resets the position only: a resting mixer keeps the height it slid to.
  Mixer* mixer = CreatePoolInstance();
  // Take is bypassed, so a reused mixer's old motion runs until setupMixer stops it.
  if (Transform* parent = container.Get()) mixer->transform().SetParent(parent, false);
  return SwitchOn(mixer);
}

BallItem* BallItemFactory::CreateBallItem() {
  BallItem* item = Take();
  if (Text* text = item->valueTextComponent.Get()) text->SetEnabled(true);
  item->given = false;
  SwitchOn(item);
  if (SkinLinks::applySkinToBallItem) SkinLinks::applySkinToBallItem(*item);
  return item;
}

Bonus* BonusFactory::CreateBonus(BonusType type) {
  Bonus* bonus = Take();
  // This follows Take, which drops old tweens; those started here must survive.
  bonus->setType(type);
  return SwitchOn(bonus);
}

}  // namespace korvane
