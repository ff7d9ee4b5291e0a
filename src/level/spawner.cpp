/*
 * Builds the level one line at a time and hands each decision to a LinePlacer. Update calls
 * GenerateWithinWindow, which repeats GenerateLine until the next line would start above the
 * window. GenerateLine settles the kind of line from two countdowns, then walks the columns and
 * passes each cell to MixerStep, BlockStep or PickupStep. OnLoadGame must have reset the
 * countdowns, the phases and the line counter first. The order of the random draws is part of the
 * result: adding or skipping one shifts what a scripted source gives to later decisions.
 */
#include "level/spawner.h"

#include <algorithm>

#include "foundation/tuning_file.h"
#include "level/block_values.h"
#include "level/factory_placer.h"
#include "level/random_source.h"
#include "level/session_link.h"
#include "level/spawn_manager.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace korvane {

// Sets the global source unconditionally, so a source given through SetRandomSource lasts only if
// it is set after this.
void Spawner::Awake() {
  RegisterInstance(this);
  random_ = &RandomSource::Global();
}

void Spawner::SetRandomSource(RandomSource* source) { random_ = source ? source : &RandomSource::Global(); }

void Spawner::ReadTuning(TuningRecord& record) {
  // A cell of no height would never leave the window, and a window far taller than the
  // screen would fill thousands of lines in one frame: the generator would loop on and on.
  const Range offset{-200.f, 200.f};
  record.Read("cellSize", cellSize, Range{0.5f, 50.f})
      .Read("beginLineBottom", beginLineBottom, offset)
      .Read("windowBottomOffset", windowBottomOffset, offset)
      .Read("windowBottomOffsetInitial", windowBottomOffsetInitial, offset)
      .Read("windowTopOffset", windowTopOffset, offset);
}

float Spawner::Bottom() const { return transform().position().y + windowBottomOffset; }

// Columns are centred on x = 0, whatever the object's own x: five columns of width 2 stand at -4,
// -2, 0, 2 and 4.
float Spawner::ColumnX(int k) const {
  return cellSize.x * (static_cast<float>(k) - static_cast<float>(column_ - 1) / 2.0f);
}

void Spawner::Start() { OnLoadGame(); }

void Spawner::Update() {
  FactoryPlacer placer(cellSize);
  GenerateWithinWindow(LevelSession::LineContextNow(), placer);
}

// The present height becomes startOffset, so line positions stay fixed while the object rises.
// Without a SpawnManager the reset still runs, with no interval and no pickups.
void Spawner::OnLoadGame() {
  const SpawnManager* tuning = SpawnManager::Instance();
  startOffset = transform().position().y;
  currentLine_ = 0;
  itemCoolDown = -1;
  // Zero makes the first block line a barrage, because GenerateLine decrements before it tests for
  // <= 0.
  blockLineRemainingBeforeNextBarrage = 0;
  currentBlockLineCountBetweenBarrage = 0;
  int h = tuning ? tuning->startingPhase.intervalHeight : 0;
  SelectNextIntervalHeight(h);
  startingPhase = true;
  secondPhase = false;
  // Room for a line's columns now rather than at the first line of play.
  freeColumns_.reserve(static_cast<size_t>(column_));
  chosen_.reserve(static_cast<size_t>(column_));

  // The starting pickups: ballCount distinct cells of the first h lines. The tuning loader
  // refuses a count larger than the phase holds; the loop stops anyway when cells run out.
  std::vector<Coordinates> cells;
  // The max keeps a negative height from becoming a huge size_t.
  cells.reserve(static_cast<size_t>(std::max(0, h * column_)));
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < column_; ++j) cells.push_back({i, j});
  startingPhaseBallCoordinates_.clear();
  int count = tuning ? tuning->startingPhase.ballCount : 0;
  for (int n = 0; n < count && !cells.empty(); ++n) {
    // Drawing from a shrinking list keeps the cells distinct without redrawing: 3 pickups among 5
    // * 5 cells draw from 0..24, 0..23 and 0..22.
    int index = random_->RangeInclusive(0, static_cast<int>(cells.size()) - 1);
    startingPhaseBallCoordinates_.insert(cells[static_cast<size_t>(index)]);
    cells.erase(cells.begin() + index);
  }
}

void Spawner::SelectNextBarrage() {
  const SpawnManager& tuning = *SpawnManager::Instance();
  currentBlockLineCountBetweenBarrage = random_->RangeInclusive(tuning.barragePeriodMin, tuning.barragePeriodMax);
  // The extra one pays for the decrement before the test. A period of 2 stores 3: the next two
  // block lines see 2 and 1, and the third reaches 0 and is the barrage.
  blockLineRemainingBeforeNextBarrage = currentBlockLineCountBetweenBarrage + 1;
}

void Spawner::SelectNextIntervalHeight() {
  const SpawnManager& tuning = *SpawnManager::Instance();
  SelectNextIntervalHeight(random_->RangeInclusive(tuning.intervalHeightMin, tuning.intervalHeightMax));
}

// Stores one more than the height for the same reason: 5 gives five interval lines and then a
// block line. The height itself is kept as the length of the bars.
void Spawner::SelectNextIntervalHeight(int height) {
  currentIntervalHeight = height;
  lineRemainingBeforeNextBlockLine = height + 1;
}

// GenerateLine dereferences the SpawnManager, so its absence must be caught here; it is logged
// once, not every frame. The loop ends because each line moves currentLine_ on by at least one and
// cells have a positive height.
void Spawner::GenerateWithinWindow(const LineContext& context, LinePlacer& placer) {
  if (!SpawnManager::Instance()) {
    if (!missingTuningLogged_) Log::Error("Spawner: no SpawnManager in the scene; the level stays empty");
    missingTuningLogged_ = true;
    return;
  }
  float top = transform().position().y + windowTopOffset;
  while (LineBottom(currentLine_) <= top) GenerateLine(context, placer);
}

// Marks columns in chosen_, which the caller must have sized and cleared. Fewer than wanted may
// come out: of five columns, taking 1 leaves 3 and 4, and taking 3 then leaves none.
void Spawner::ChooseColumns(const SpawnManager& tuning) {
  int wanted = random_->RangeInclusive(tuning.blockLineCountMin, tuning.blockLineCountMax);
  freeColumns_.clear();
  for (int c = 0; c < column_; ++c) freeColumns_.push_back(c);
  // Chosen columns are never neighbours: taking one frees neither side.
  for (int n = 0; n < wanted && !freeColumns_.empty(); ++n) {
    int index = random_->RangeInclusive(0, static_cast<int>(freeColumns_.size()) - 1);
    int c = freeColumns_[static_cast<size_t>(index)];
    chosen_[static_cast<size_t>(c)] = true;
    std::erase_if(freeColumns_, [c](int f) { return f >= c - 1 && f <= c + 1; });
  }
}

LineKind Spawner::GenerateLine(const LineContext& context, LinePlacer& placer) {
  const SpawnManager& tuning = *SpawnManager::Instance();
  LineKind kind;
  kind.index = currentLine_;
  // Mixers placed on this line move the later lines up, not this one.
  const float centre = LineBottom(currentLine_) + cellSize.y / 2;

  if (--lineRemainingBeforeNextBlockLine <= 0) {
    kind.blockLine = true;
    // Drawn before the columns are walked, so that currentIntervalHeight is already the gap above
    // this line when PlaceBar needs it.
    SelectNextIntervalHeight();
    if (--blockLineRemainingBeforeNextBarrage <= 0) {
      kind.barrage = true;
      SelectNextBarrage();
    }
    if (random_->Value() <= tuning.mixerDensity) {
      kind.mixerLine = true;
      kind.solo = random_->Value() <= tuning.mixerSoloDensity;
    }
  }
  Mixer::defaultDirection = random_->Value() < 0.5f ? 1 : -1;
  Mixer::currentUpAndDown = random_->Value() < 0.4f;

  // Resized and cleared on every line, since ChooseColumns only sets entries and the loop below
  // indexes by column.
  chosen_.assign(static_cast<size_t>(column_), false);
  if (kind.blockLine && !kind.barrage) ChooseColumns(tuning);

  int specialColumn = -1;
  if (kind.barrage) specialColumn = random_->RangeInclusive(0, column_ - 1);
  else if (kind.blockLine)
    kind.edge = blockLineRemainingBeforeNextBarrage == 1 ||
                blockLineRemainingBeforeNextBarrage == currentBlockLineCountBetweenBarrage;

  for (int k = 0; k < column_; ++k) {
    const Vector3 p{ColumnX(k), centre, 0};
    bool wantBlock = false;
    bool wantPickup = false;
    // The barrage is tested first so that it fills its row even in the starting phase. In the
    // second phase cells ask for neither block nor pickup, including those of the block line that
    // ends it.
    if (kind.barrage) wantBlock = true;
    else if (startingPhase) wantPickup = startingPhaseBallCoordinates_.contains({currentLine_, k});
    else if (secondPhase) {
    } else if (kind.blockLine && chosen_[static_cast<size_t>(k)]) wantBlock = true;
    else wantPickup = random_->Value() <= tuning.intervalBallProbability;

    // Mixers take the place of the blocks on their line, a barrage included. The starting phase
    // ignores them, so the first barrage keeps its blocks.
    if (kind.mixerLine && !startingPhase) MixerStep(k, p, kind.solo, placer);
    else if (wantBlock) {
      // A barrage has one special cell, an edge line has only special cells, and so has the first
      // barrage, which still belongs to the starting phase.
      bool special = kind.edge || k == specialColumn || startingPhase;
      float factor = kind.edge ? tuning.minFirstAndLastBlockLineValueFactor : tuning.minBarrageBlockValueFactor;
      BlockStep(tuning, context, p, special, factor, placer);
    }
    if (wantPickup && context.gameState != GameState::Menu && !secondPhase) PickupStep(tuning, p, placer);
    // The last column is left out because a bar stands to the right of its cell.
    if (kind.blockLine && !kind.mixerLine && !startingPhase && !secondPhase && k < column_ - 1 &&
        random_->Value() <= tuning.barProbability)
      placer.PlaceBar(p, cellSize.y * static_cast<float>(currentIntervalHeight));
  }

  if (startingPhase && kind.barrage) {
    startingPhase = false;
    secondPhase = true;
    SelectNextIntervalHeight(tuning.secondPhase.intervalHeight);
  } else if (!startingPhase && kind.blockLine && secondPhase) {
    secondPhase = false;
  }
  ++currentLine_;
  --itemCoolDown;
  return kind;
}

void Spawner::MixerStep(int k, Vector3 p, bool solo, LinePlacer& placer) {
  bool middle = k == column_ / 2;
  if (solo ? !middle : k % 2 != 0) return;
  ++currentLine_;
  placer.PlaceMixer(p + Mixer::defaultPositionInLevel, solo ? MixerType::Long : MixerType::Short, solo, middle);
}

void Spawner::BlockStep(const SpawnManager& tuning, const LineContext& context, Vector3 p, bool special,
                        float factor, LinePlacer& placer) {
  const int cb = context.cappedBallCount;
  BlockValues::Bounds b{BlockValues::CurrentMin(tuning.minBlockValue, cb, context.blockDifficultyFactor),
                        BlockValues::CurrentMax(tuning.maxBlockValue, cb, context.blockDifficultyFactor)};
  if (special) b = BlockValues::Special(b, factor, cb);
  if (b.hi < 1) return;  // a snake without balls gets no special block
  placer.PlaceBlock(p, random_->RangeInclusive(b.lo, b.hi));
}

// A cell that asked for a pickup may still get none: the cooldown must be over and a draw must
// succeed. With the default densities a bonus comes at 0.04 and a ball item at 0.96 * 0.1 = 0.096.
void Spawner::PickupStep(const SpawnManager& tuning, Vector3 p, LinePlacer& placer) {
  if (itemCoolDown >= 0) return;
  if (random_->Value() <= tuning.bonusDensity) {
    // Blocks the rest of this line and the next ten generated lines: the count drops once per line
    // and must fall below zero.
    itemCoolDown = 10;
    placer.PlaceBonus(p);
  } else if (random_->Value() <= tuning.floorBallIdemDensity) {
    itemCoolDown = 3;
    placer.PlaceBallItem(p, random_->RangeInclusive(tuning.minBallValue, tuning.maxBallValue));
  }
}

}  // namespace korvane
