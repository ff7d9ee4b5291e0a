#pragma once
// A scene with the level generator and its tuning record, and a placer that records what the
// generator decides, line by line.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "level/random_source.h"
#include "level/spawn_manager.h"
#include "level/spawner.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace korvane::testing {

struct Placed {
  enum class Kind { Block, Mixer, Bonus, BallItem, Bar } kind;
  Vector3 position;
  int value = 0;          // block or ball item value
  float height = 0;       // bar height
  MixerType mixerType = MixerType::Long;
  bool randomDirection = false;
  bool isMiddle = false;
};

class RecordingPlacer : public LinePlacer {
 public:
  std::vector<Placed> placed;
  void PlaceBlock(Vector3 p, int value) override { placed.push_back({Placed::Kind::Block, p, value}); }
  void PlaceMixer(Vector3 p, MixerType type, bool randomDirection, bool isMiddle) override {
    placed.push_back({Placed::Kind::Mixer, p, 0, 0, type, randomDirection, isMiddle});
  }
  void PlaceBonus(Vector3 p) override { placed.push_back({Placed::Kind::Bonus, p}); }
  void PlaceBallItem(Vector3 p, int value) override { placed.push_back({Placed::Kind::BallItem, p, value}); }
  void PlaceBar(Vector3 cell, float height) override { placed.push_back({Placed::Kind::Bar, cell, 0, height}); }
};

// Every float draw gives `value`; every integer draw its lower bound.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(float v) : value(v) {}
  float Value() override { return value; }
  int RangeInclusive(int min, int) override { return min; }
  float value;
};

struct GeneratedLine {
  LineKind kind;
  std::vector<Placed> placed;
  int Count(Placed::Kind k) const {
    int n = 0;
    for (const Placed& p : placed) n += p.kind == k;
    return n;
  }
};

class LevelFixture : public ::testing::Test {
 protected:
  LevelFixture() {
    Random::Seed(7);
    tuning = GameObject::Create("SpawnManager")->AddComponent<SpawnManager>();
    spawner = GameObject::Create("Spawner")->AddComponent<Spawner>();
  }

  // Starts a level and generates `count` lines, keeping what each one placed.
  std::vector<GeneratedLine> Generate(int count, LineContext context) {
    spawner->OnLoadGame();
    std::vector<GeneratedLine> lines;
    for (int i = 0; i < count; ++i) {
      RecordingPlacer placer;
      LineKind kind = spawner->GenerateLine(context, placer);
      lines.push_back({kind, std::move(placer.placed)});
    }
    return lines;
  }

  Engine engine;
  SpawnManager* tuning;
  Spawner* spawner;
};

}  // namespace korvane::testing
