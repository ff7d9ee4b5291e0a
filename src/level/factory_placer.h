#pragma once
// Places what the generator decides with the level's factories. A kind whose factory is not in
// the scene is left out.
#include "level/spawner.h"

namespace korvane {

class FactoryPlacer : public LinePlacer {
 public:
  explicit FactoryPlacer(Vector2 cellSize) : cellSize_(cellSize) {}
  void PlaceBlock(Vector3 position, int value) override;
  void PlaceMixer(Vector3 position, MixerType type, bool randomDirection, bool isMiddle) override;
  void PlaceBonus(Vector3 position) override;
  void PlaceBallItem(Vector3 position, int value) override;
  void PlaceBar(Vector3 cell, float height) override;

 private:
  Vector2 cellSize_;
};

}  // namespace korvane
