#pragma once
// The level generator's tuning record, filled by designers (data/spawn.json). The values
// below are the ones a new record starts with; the data file overrides any of them.
#include <cstdint>

#include "foundation/scene_singleton.h"
#include "platform/core/component.h"

namespace korvane {

class TuningRecord;

struct StartingPhase {
  int32_t ballCount = 3;       // cells of the starting phase that ask for a pickup
  int32_t intervalHeight = 5;  // interval lines before the first barrage
};

struct SecondPhase {
  int32_t intervalHeight = 3;  // interval lines after the first barrage
};

// The values alone, so that a file is read into a copy and taken only when all of it fits.
struct SpawnTuning {
  // Every chance below is tested as draw <= chance, so 0 still fires on a draw of exactly 0.
  float barProbability = 0;
  int32_t barragePeriodMax = 4;
  int32_t barragePeriodMin = 2;
  int32_t blockLineCountMax = 3;
  int32_t blockLineCountMin = 1;
  float intervalBallProbability = 0.05f;
  int32_t intervalHeightMax = 3;
  int32_t intervalHeightMin = 1;
  int32_t maxBallValue = 5;
  int32_t minBallValue = 1;
  int32_t maxBlockValue = 50;
  int32_t minBlockValue = 1;
  float minBarrageBlockValueFactor = 0.5f;
  float minFirstAndLastBlockLineValueFactor = 0.25f;
  StartingPhase startingPhase;
  SecondPhase secondPhase;
  float bonusDensity = 0.04f;
  float mixerDensity = 0.02f;
  float mixerSoloDensity = 0.6f;
  float floorBallIdemDensity = 0.1f;
};

class SpawnManager : public Component, public SpawnTuning, public SceneSingleton<SpawnManager> {
  KORVANE_COMPONENT(SpawnManager)
 public:
  // Reads the record's fields over these values, then checks that they make a level: each
  // range has min <= max, counts are not negative and the starting pickups fit in the
  // starting phase of a grid of `columns`. Throws TuningError naming file, field and value,
  // and then keeps the values it had.
  void ReadTuning(TuningRecord& record, int columns);

 protected:
  void Awake() override { RegisterInstance(this); }
  void OnDestroy() override { ReleaseInstance(this); }
};

}  // namespace korvane
