#pragma once
// The level generator. Each frame it emits every line whose bottom has come within its
// window, which rises with its scene object; placed items recycle themselves once they fall
// below the window (spawn_item.h). docs/level.md tells the rules as built.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/scene_singleton.h"
#include "level/mixer.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "session/game_state.h"

namespace korvane {

class RandomSource;
class SpawnManager;
class TuningRecord;

// What the session and the snake tell the generator for one line.
struct LineContext {
  int cappedBallCount = 0;
  int blockDifficultyFactor = 20;
  GameState gameState = GameState::Menu;
};

// Where the generator puts what it decides; the game places pooled objects, tests record.
class LinePlacer {
 public:
  virtual ~LinePlacer() = default;
  virtual void PlaceBlock(Vector3 position, int value) = 0;
  virtual void PlaceMixer(Vector3 position, MixerType type, bool randomDirection, bool isMiddle) = 0;
  virtual void PlaceBonus(Vector3 position) = 0;
  virtual void PlaceBallItem(Vector3 position, int value) = 0;
  // The bar stands right of the cell centred at `cell`, reaching `height` up from its top edge.
  virtual void PlaceBar(Vector3 cell, float height) = 0;
};

// The kind of a generated line, for tests and tools.
struct LineKind {
  int index = 0;  // the line's index; mixers move the later lines up
  bool blockLine = false;
  bool barrage = false;
  bool mixerLine = false;
  bool solo = false;
  bool edge = false;
};

class Spawner : public Component, public SceneSingleton<Spawner> {
  KORVANE_COMPONENT(Spawner)
 public:
  struct Coordinates {
    int32_t i = 0;  // line
    int32_t j = 0;  // column
    bool operator==(const Coordinates&) const = default;
  };
  struct CoordinatesHash {
    size_t operator()(const Coordinates& c) const { return static_cast<size_t>(c.i ^ c.j); }
  };

  float beginLineBottom = 9.6f;
  Vector2 cellSize{2, 2};
  float windowBottomOffset = -12;  // the session sets -10000 while the skin page is open
  float windowBottomOffsetInitial = -12;
  float windowTopOffset = 20;

  // Reads the record's fields over these values; the cells must have a positive size.
  // Throws TuningError naming file, field and value.
  void ReadTuning(TuningRecord& record);

  // The height below which placed items return to their pools.
  float Bottom() const;

  // Starts a new level at the generator's present height.
  void OnLoadGame();
  void SelectNextBarrage();
  void SelectNextIntervalHeight();
  void SelectNextIntervalHeight(int height);

  // Generates the line `currentLine` (and moves on past it), with the values of the
  // registered SpawnManager, which must exist.
  LineKind GenerateLine(const LineContext& context, LinePlacer& placer);
  // Generates every line whose bottom lies at or below the top of the window.
  void GenerateWithinWindow(const LineContext& context, LinePlacer& placer);

  float LineBottom(int line) const { return beginLineBottom + startOffset + cellSize.y * static_cast<float>(line); }
  float ColumnX(int k) const;
  int column() const { return column_; }
  int currentLine() const { return currentLine_; }
  const std::unordered_set<Coordinates, CoordinatesHash>& startingPhaseBallCoordinates() const {
    return startingPhaseBallCoordinates_;
  }

  // The draws come from the global source unless a test scripts them; the source must
  // outlive the generator.
  void SetRandomSource(RandomSource* source);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override { ReleaseInstance(this); }

 private:
  void MixerStep(int k, Vector3 p, bool solo, LinePlacer& placer);
  void BlockStep(const SpawnManager& tuning, const LineContext& context, Vector3 p, bool special, float factor,
                 LinePlacer& placer);
  void PickupStep(const SpawnManager& tuning, Vector3 p, LinePlacer& placer);
  void ChooseColumns(const SpawnManager& tuning);

  int32_t blockLineRemainingBeforeNextBarrage = 0;
  int32_t column_ = 5;
  int32_t currentBlockLineCountBetweenBarrage = 0;
  int32_t currentIntervalHeight = 0;
  int32_t currentLine_ = 0;
  int32_t lineRemainingBeforeNextBlockLine = 0;
  bool secondPhase = false;
  bool startingPhase = false;
  std::unordered_set<Coordinates, CoordinatesHash> startingPhaseBallCoordinates_;
  float startOffset = 0;
  int32_t itemCoolDown = -1;  // pickups only while negative
  bool missingTuningLogged_ = false;
  RandomSource* random_ = nullptr;
  // Per-line working sets, kept so that steady generation allocates nothing.
  std::vector<int> freeColumns_;
  std::vector<bool> chosen_;
};

}  // namespace korvane
