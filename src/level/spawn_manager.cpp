#include "level/spawn_manager.h"

#include <string>

#include "foundation/tuning_file.h"

namespace korvane {
namespace {

void CheckRange(TuningRecord& record, const char* minField, int32_t min, const char* maxField, int32_t max) {
  if (min < 0) record.Fail(minField, min, "a whole number of 0 or more");
  if (max < min) record.Fail(maxField, max, std::string("at least ") + minField + " (" + std::to_string(min) + ")");
}

void CheckNotNegative(TuningRecord& record, const char* field, int32_t value) {
  if (value < 0) record.Fail(field, value, "a whole number of 0 or more");
}

}  // namespace

void SpawnManager::ReadTuning(TuningRecord& record, int columns) {
  SpawnTuning t = *this;
  record.Read("barProbability", t.barProbability)
      .Read("barragePeriodMax", t.barragePeriodMax)
      .Read("barragePeriodMin", t.barragePeriodMin)
      .Read("blockLineCountMax", t.blockLineCountMax)
      .Read("blockLineCountMin", t.blockLineCountMin)
      .Read("intervalBallProbability", t.intervalBallProbability)
      .Read("intervalHeightMax", t.intervalHeightMax)
      .Read("intervalHeightMin", t.intervalHeightMin)
      .Read("maxBallValue", t.maxBallValue)
      .Read("minBallValue", t.minBallValue)
      .Read("maxBlockValue", t.maxBlockValue)
      .Read("minBlockValue", t.minBlockValue)
      .Read("minBarrageBlockValueFactor", t.minBarrageBlockValueFactor)
      .Read("minFirstAndLastBlockLineValueFactor", t.minFirstAndLastBlockLineValueFactor)
      .Read("bonusDensity", t.bonusDensity)
      .Read("mixerDensity", t.mixerDensity)
      .Read("mixerSoloDensity", t.mixerSoloDensity)
      .Read("floorBallIdemDensity", t.floorBallIdemDensity);
  TuningRecord& starting = record.Sub("startingPhase");
  starting.Read("ballCount", t.startingPhase.ballCount).Read("intervalHeight", t.startingPhase.intervalHeight);
  TuningRecord& second = record.Sub("secondPhase");
  second.Read("intervalHeight", t.secondPhase.intervalHeight);

  CheckRange(record, "barragePeriodMin", t.barragePeriodMin, "barragePeriodMax", t.barragePeriodMax);
  CheckRange(record, "blockLineCountMin", t.blockLineCountMin, "blockLineCountMax", t.blockLineCountMax);
  CheckRange(record, "intervalHeightMin", t.intervalHeightMin, "intervalHeightMax", t.intervalHeightMax);
  CheckRange(record, "minBallValue", t.minBallValue, "maxBallValue", t.maxBallValue);
  CheckRange(record, "minBlockValue", t.minBlockValue, "maxBlockValue", t.maxBlockValue);
  CheckNotNegative(starting, "intervalHeight", t.startingPhase.intervalHeight);
  CheckNotNegative(starting, "ballCount", t.startingPhase.ballCount);
  CheckNotNegative(second, "intervalHeight", t.secondPhase.intervalHeight);
  const int64_t cells = static_cast<int64_t>(t.startingPhase.intervalHeight) * columns;
  if (t.startingPhase.ballCount > cells)
    starting.Fail("ballCount", t.startingPhase.ballCount,
                  "at most the cells of the starting phase, intervalHeight × " + std::to_string(columns) + " columns = " +
                      std::to_string(cells));
  static_cast<SpawnTuning&>(*this) = t;
}

}  // namespace korvane
