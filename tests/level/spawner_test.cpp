#include <gtest/gtest.h>

#include <cmath>

#include "level/mixer.h"
#include "level_fixture.h"

namespace korvane::testing {
namespace {

constexpr LineContext kPlaying{12, 20, GameState::Playing};

using Kind = Placed::Kind;

// The line a cell-centred placement belongs to, for a level started at height 0.
int LineOf(const Spawner& s, const Placed& p) {
  return static_cast<int>(std::lround((p.position.y - s.cellSize.y / 2 - s.beginLineBottom) / s.cellSize.y));
}

int ColumnOf(const Spawner& s, const Placed& p) {
  return static_cast<int>(std::lround(p.position.x / s.cellSize.x)) + (s.column() - 1) / 2;
}

TEST_F(LevelFixture, TheGridIsCentredAndStartsAboveTheGenerator) {
  EXPECT_FLOAT_EQ(spawner->ColumnX(0), -4);
  EXPECT_FLOAT_EQ(spawner->ColumnX(4), 4);
  spawner->OnLoadGame();
  EXPECT_FLOAT_EQ(spawner->LineBottom(0), 9.6f);
  EXPECT_FLOAT_EQ(spawner->LineBottom(1), 11.6f);
}

// The phases of a new level with the default record, whatever the mixer draw says: every
// chance that could place something where the phases forbid it is set to certain.
class PhasesTest : public LevelFixture, public ::testing::WithParamInterface<float> {};

TEST_P(PhasesTest, StartingBarrageThenSecondPhaseThenRegular) {
  tuning->mixerDensity = GetParam();
  tuning->barProbability = 1;
  tuning->intervalBallProbability = 1;
  tuning->floorBallIdemDensity = 1;
  std::vector<GeneratedLine> lines = Generate(30, kPlaying);

  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(lines[i].kind.blockLine);
    for (const Placed& p : lines[i].placed) {
      EXPECT_EQ(p.kind, Kind::BallItem);
      EXPECT_TRUE(spawner->startingPhaseBallCoordinates().contains({LineOf(*spawner, p), ColumnOf(*spawner, p)}));
    }
  }
  EXPECT_EQ(spawner->startingPhaseBallCoordinates().size(), 3u);

  const GeneratedLine& first = lines[5];
  EXPECT_TRUE(first.kind.barrage);
  ASSERT_EQ(first.Count(Kind::Block), 5);
  EXPECT_EQ(first.placed.size(), 5u);  // no bars, no mixers, no pickups
  for (const Placed& p : first.placed) EXPECT_EQ(p.value, 18);  // 12 + trunc(0.5 × 12)

  for (int i = 6; i <= 8; ++i) {
    EXPECT_FALSE(lines[i].kind.blockLine) << i;
    EXPECT_TRUE(lines[i].placed.empty()) << i;
  }

  const GeneratedLine& closing = lines[9];
  EXPECT_TRUE(closing.kind.blockLine);
  EXPECT_FALSE(closing.kind.barrage);
  EXPECT_TRUE(closing.kind.edge);  // the first line of the first stretch
  EXPECT_EQ(closing.Count(Kind::Block) + closing.Count(Kind::Bar) + closing.Count(Kind::BallItem), 0);
  EXPECT_EQ(closing.Count(Kind::Mixer) > 0, closing.kind.mixerLine);
  EXPECT_EQ(closing.kind.mixerLine, GetParam() == 1);

  // Regular lines: pickups and, on block lines without mixers, bars.
  int pickups = 0, bars = 0;
  for (size_t i = 10; i < lines.size(); ++i) {
    pickups += lines[i].Count(Kind::BallItem);
    bars += lines[i].Count(Kind::Bar);
    if (lines[i].kind.mixerLine) {
        EXPECT_EQ(lines[i].Count(Kind::Bar), 0);
      }
  }
  EXPECT_GT(pickups, 0);
  EXPECT_EQ(bars > 0, GetParam() == 0);
}

INSTANTIATE_TEST_SUITE_P(MixerDraw, PhasesTest, ::testing::Values(0.0f, 1.0f));

// Ordinary blocks, edge lines and the special block of barrages, for a long snake and for
// one without balls.
TEST_F(LevelFixture, BlockValuesFollowTheSnake) {
  tuning->mixerDensity = -1;
  struct Case {
    int cb;
    int lo, hi;        // ordinary blocks
    int edge, special;  // every block of an edge line, the special block of a barrage; 0: none
  };
  for (Case c : {Case{12, 41, 290, 15, 18}, Case{0, 1, 50, 0, 0}}) {
    SCOPED_TRACE(c.cb);
    std::vector<GeneratedLine> lines = Generate(400, {c.cb, 20, GameState::Playing});
    int barrages = 0, edges = 0;
    for (size_t i = 10; i < lines.size(); ++i) {
      const GeneratedLine& line = lines[i];
      if (!line.kind.blockLine) continue;
      if (line.kind.edge) {
        ++edges;
        for (const Placed& p : line.placed)
          if (p.kind == Kind::Block) {
        EXPECT_EQ(p.value, c.edge);
      }
        if (c.edge == 0) {
        EXPECT_EQ(line.Count(Kind::Block), 0);
      }
        continue;
      }
      int special = 0;
      for (const Placed& p : line.placed) {
        if (p.kind != Kind::Block) continue;
        if (p.value >= c.lo && p.value <= c.hi) continue;
        EXPECT_EQ(p.value, c.special);
        ++special;
      }
      if (line.kind.barrage) {
        ++barrages;
        EXPECT_EQ(line.Count(Kind::Block), c.special ? 5 : 4);
        EXPECT_EQ(special, c.special ? 1 : 0);
      } else {
        EXPECT_EQ(special, 0);
      }
    }
    EXPECT_GT(barrages, 10);
    EXPECT_GT(edges, 10);
    // Without balls the first barrage, all special, is left out.
    EXPECT_EQ(lines[5].Count(Kind::Block), c.special ? 5 : 0);
  }
}

TEST_F(LevelFixture, ChosenColumnsAreNeverNeighbours) {
  tuning->mixerDensity = -1;
  tuning->blockLineCountMin = 3;
  tuning->blockLineCountMax = 3;
  std::vector<GeneratedLine> lines = Generate(300, kPlaying);
  for (size_t i = 10; i < lines.size(); ++i) {
    if (!lines[i].kind.blockLine || lines[i].kind.barrage) continue;
    std::vector<int> columns;
    for (const Placed& p : lines[i].placed)
      if (p.kind == Kind::Block) columns.push_back(ColumnOf(*spawner, p));
    for (size_t a = 1; a < columns.size(); ++a) EXPECT_GT(columns[a] - columns[a - 1], 1);
  }
}

// After a pickup nothing else is offered on its line and the next 3 lines (ball pickup) or
// 10 lines (bonus); barrages, all blocks, offer none.
TEST_F(LevelFixture, PickupCoolDowns) {
  struct Case {
    float bonusDensity;
    Kind kind;
    int gap;
  };
  for (Case c : {Case{-1, Kind::BallItem, 4}, Case{1, Kind::Bonus, 11}}) {
    SCOPED_TRACE(c.gap);
    ScriptedRandom draws(0.5f);
    spawner->SetRandomSource(&draws);
    tuning->intervalBallProbability = 1;
    tuning->bonusDensity = c.bonusDensity;
    tuning->floorBallIdemDensity = 1;
    std::vector<GeneratedLine> lines = Generate(120, kPlaying);
    std::vector<int> at;
    for (size_t i = 10; i < lines.size(); ++i) {
      int n = lines[i].Count(c.kind);
      EXPECT_LE(n, 1);
      EXPECT_EQ(lines[i].Count(Kind::Bonus) + lines[i].Count(Kind::BallItem), n);
      if (n) at.push_back(lines[i].kind.index);
    }
    ASSERT_GT(at.size(), 5u);
    for (size_t a = 1; a < at.size(); ++a) {
      int gap = at[a] - at[a - 1];
      EXPECT_GE(gap, c.gap);
      if (gap > c.gap) {
        EXPECT_TRUE(lines[static_cast<size_t>(at[a - 1] + c.gap)].kind.barrage);
      }
    }
    spawner->SetRandomSource(nullptr);
  }
}

// Each chance is tested as draw <= chance: 0 fires on a draw of exactly 0 (-1 never does).
TEST_F(LevelFixture, AChanceOfZeroFiresOnADrawOfZero) {
  struct Case {
    const char* name;
    float SpawnManager::*chance;
    Kind shows;
  };
  const Case cases[] = {
      {"bar", &SpawnManager::barProbability, Kind::Bar},
      {"mixer", &SpawnManager::mixerDensity, Kind::Mixer},
      {"bonus", &SpawnManager::bonusDensity, Kind::Bonus},
      {"ball pickup", &SpawnManager::floorBallIdemDensity, Kind::BallItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRandom draws(0);
    spawner->SetRandomSource(&draws);
    for (float SpawnManager::*f : {&SpawnManager::barProbability, &SpawnManager::mixerDensity,
                                   &SpawnManager::bonusDensity, &SpawnManager::floorBallIdemDensity})
      tuning->*f = -1;
    tuning->intervalBallProbability = 0;
    tuning->*c.chance = 0;
    int shown = 0;
    for (const GeneratedLine& line : Generate(40, kPlaying)) shown += line.Count(c.shows);
    EXPECT_GT(shown, 0);
  }
  spawner->SetRandomSource(nullptr);
}

// The closing line of the second phase as a mixer line: one long mixer in the middle, or
// short ones in columns 0, 2 and 4; each mixer moves the later lines one cell up.
TEST_F(LevelFixture, MixerLinesMoveTheFollowingLines) {
  struct Case {
    float solo;
    int mixers;
  };
  for (Case c : {Case{1, 1}, Case{-1, 3}}) {
    SCOPED_TRACE(c.mixers);
    tuning->mixerDensity = 1;
    tuning->mixerSoloDensity = c.solo;
    std::vector<GeneratedLine> lines = Generate(11, kPlaying);
    const GeneratedLine& mixerLine = lines[9];
    ASSERT_TRUE(mixerLine.kind.mixerLine);
    ASSERT_EQ(mixerLine.Count(Kind::Mixer), c.mixers);
    float centre = spawner->LineBottom(9) + 1;
    for (const Placed& p : mixerLine.placed) {
      EXPECT_FLOAT_EQ(p.position.y, centre + 3.5f);
      EXPECT_EQ(p.isMiddle, p.position.x == 0);
      EXPECT_EQ(p.mixerType, c.mixers == 1 ? MixerType::Long : MixerType::Short);
      EXPECT_EQ(p.randomDirection, c.mixers == 1);
      if (c.mixers == 1) {
        EXPECT_FLOAT_EQ(p.position.x, 0);
      }
    }
    EXPECT_EQ(lines[10].kind.index, 10 + c.mixers);
  }
}

TEST_F(LevelFixture, TheWindowGeneratesEveryLineUpToItsTopOnce) {
  tuning->mixerDensity = -1;
  spawner->OnLoadGame();
  RecordingPlacer placer;
  spawner->GenerateWithinWindow(kPlaying, placer);
  // Top 20: lines whose bottom is at most 20, 9.6 + 2n <= 20, are 0..5.
  EXPECT_EQ(spawner->currentLine(), 6);
  spawner->GenerateWithinWindow(kPlaying, placer);
  EXPECT_EQ(spawner->currentLine(), 6);
  spawner->transform().SetPosition({0, 4.4f, 0});
  spawner->GenerateWithinWindow(kPlaying, placer);
  EXPECT_EQ(spawner->currentLine(), 8);  // 9.6 + 2 × 7 = 23.6 <= 24.4
}

TEST_F(LevelFixture, NoPickupsInTheMenu) {
  tuning->intervalBallProbability = 1;
  tuning->floorBallIdemDensity = 1;
  tuning->mixerDensity = -1;
  int blocks = 0;
  for (const GeneratedLine& line : Generate(60, {12, 20, GameState::Menu})) {
    EXPECT_EQ(line.Count(Kind::BallItem) + line.Count(Kind::Bonus), 0);
    blocks += line.Count(Kind::Block);
  }
  EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace korvane::testing
