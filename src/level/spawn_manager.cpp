/*
 * Loads the level generator's tuning from a record and checks it. ReadTuning works on a copy of
 * the current settings: it reads each field against its own range, then checks the rules that tie
 * fields together, and only then overwrites the live settings. Broken rules are reported through
 * the record's Fail, under the field concerned.
 */
#include "level/spawn_manager.h"

#include <string>

#include "foundation/tuning_file.h"

namespace korvane {
namespace {

// Equal bounds pass. A minimum of 3 with a maximum of 2 is filed under the maximum's name, with
// "at least", the minimum's name and (3) as the expected value.
void CheckOrder(TuningRecord& record, const char* minField, int32_t min, const char* maxField, int32_t max) {
  if (max < min) record.Fail(maxField, max, std::string("at least ") + minField + " (" + std::to_string(min) + ")");
}

}  // namespace

void SpawnManager::ReadTuning(TuningRecord& record, int columns) {
  // Until the assignment at the end nothing in this object changes, so leaving early, for instance
  // by an exception, keeps the old settings whole.
  SpawnTuning t = *this;
  // Chances and densities are probabilities; counts and heights are lines or cells, kept to
  // what a level could show; values stay small enough that the growth with the snake
  // (value + difficulty × balls) cannot overflow.
  const Range chance{0.f, 1.f};
  const Range lines{0, 1000};
  record.Read("barProbability", t.barProbability, chance)
      .Read("barragePeriodMax", t.barragePeriodMax, lines)
      .Read("barragePeriodMin", t.barragePeriodMin, lines)
      .Read("blockLineCountMax", t.blockLineCountMax, Range{0, 100})
      .Read("blockLineCountMin", t.blockLineCountMin, Range{0, 100})
      .Read("intervalBallProbability", t.intervalBallProbability, chance)
      .Read("intervalHeightMax", t.intervalHeightMax, lines)
      .Read("intervalHeightMin", t.intervalHeightMin, lines)
      .Read("maxBallValue", t.maxBallValue, Range{0, 100})
      .Read("minBallValue", t.minBallValue, Range{0, 100})
      .Read("maxBlockValue", t.maxBlockValue, Range{0, 1000000})
      .Read("minBlockValue", t.minBlockValue, Range{0, 1000000})
      .Read("minBarrageBlockValueFactor", t.minBarrageBlockValueFactor, Range{0.f, 100.f})
      .Read("minFirstAndLastBlockLineValueFactor", t.minFirstAndLastBlockLineValueFactor, Range{0.f, 100.f})
      .Read("bonusDensity", t.bonusDensity, chance)
      .Read("mixerDensity", t.mixerDensity, chance)
      .Read("mixerSoloDensity", t.mixerSoloDensity, chance)
      .Read("floorBallIdemDensity", t.floorBallIdemDensity, chance);
  // The phases are nested records, so the ball count check further down reports to this one and
  // not to the outer record.
  TuningRecord& starting = record.Sub("startingPhase");
  starting.Read("ballCount", t.startingPhase.ballCount, Range{0, 1000})
      .Read("intervalHeight", t.startingPhase.intervalHeight, lines);
  TuningRecord& second = record.Sub("secondPhase");
  second.Read("intervalHeight", t.secondPhase.intervalHeight, lines);

  // The range checks see one field at a time: a minimum of 8 and a maximum of 5 both lie within 0
  // to 1000, and only this comparison catches the pair.
  CheckOrder(record, "barragePeriodMin", t.barragePeriodMin, "barragePeriodMax", t.barragePeriodMax);
  CheckOrder(record, "blockLineCountMin", t.blockLineCountMin, "blockLineCountMax", t.blockLineCountMax);
  CheckOrder(record, "intervalHeightMin", t.intervalHeightMin, "intervalHeightMax", t.intervalHeightMax);
  CheckOrder(record, "minBallValue", t.minBallValue, "maxBallValue", t.maxBallValue);
  CheckOrder(record, "minBlockValue", t.minBlockValue, "maxBlockValue", t.maxBlockValue);
  // The product is taken in 64 bits so that it cannot overflow. With a height of 10 and 7 columns
  // there are 70 cells: 70 balls pass and 71 fail. A height of 0 leaves room for none.
  const int64_t cells = static_cast<int64_t>(t.startingPhase.intervalHeight) * columns;
  if (t.startingPhase.ballCount > cells)
    starting.Fail("ballCount", t.startingPhase.ballCount,
                  "at most the cells of the starting phase, intervalHeight × " + std::to_string(columns) + " columns = " +
                      std::to_string(cells));
  // The cast limits the assignment to the SpawnTuning part; the manager's other state stays as it
  // is.
  static_cast<SpawnTuning&>(*this) = t;
}

}  // namespace korvane
