/*
 * Carries out the generator's decisions: each method takes an object that its factory has already
 * switched on, configures it and moves it into place. Pooled objects are reused, so settings such
 * as fireSensible are written again at each placement.
 */
#include "level/factory_placer.h"

#include "level/level_factories.h"

namespace korvane {

void FactoryPlacer::PlaceBlock(Vector3 position, int value) {
  BlockFactory* factory = BlockFactory::Instance();
  if (!factory) return;
  Block* block = factory->CreateBlock();
  block->Place(value);
  block->transform().SetPosition(position);
}

void FactoryPlacer::PlaceMixer(Vector3 position, MixerType type, bool randomDirection, bool isMiddle) {
  MixerFactory* factory = MixerFactory::Instance();
  if (!factory) return;
  Mixer* mixer = factory->CreateMixer();
  mixer->type = type;
  mixer->randomDirection = randomDirection;
  mixer->transform().SetPosition(position);
  // This comes last because it reads the type and randomDirection, and may shift the mixer from
  // the position just set.
  mixer->setupMixer(isMiddle);
}

void FactoryPlacer::PlaceBonus(Vector3 position) {
  BonusFactory* factory = BonusFactory::Instance();
  if (!factory) return;
  Bonus* bonus = factory->CreateRandomBonus();
  bonus->fireSensible = false;
  bonus->transform().SetPosition(position);
}

void FactoryPlacer::PlaceBallItem(Vector3 position, int value) {
  BallItemFactory* factory = BallItemFactory::Instance();
  if (!factory) return;
  BallItem* item = factory->CreateBallItem();
  item->SetValue(value);
  item->fireSensible = false;
  item->transform().SetPosition(position);
}

void FactoryPlacer::PlaceBar(Vector3 cell, float height) {
  BarFactory* factory = BarFactory::Instance();
  if (!factory) return;
  Bar* bar = factory->CreateBar();
  // The height is set first because the position is worked out from it. For a 2 by 2 cell and a
  // bar 0.5 wide and 6 high, the bar's centre lies 1.25 right of the cell's and 4 above it.
  bar->SetHeight(height);
  // Its left side on the cell's right edge, its foot on the line's top edge.
  bar->transform().SetPosition(cell + Vector3{(cellSize_.x + bar->Width()) / 2, (cellSize_.y + bar->Height()) / 2, 0});
}

}  // namespace korvane
