/*
 * Checks how the level's tuning text becomes values on the spawn manager and the spawner. The
 * shipped file is loaded and used to build the level objects, while the other tests pass short
 * texts through a helper that turns a tuning error into its message. The two records are read one
 * after the other and the file is finished last, and the tests then look at the message and at the
 * values left on the components.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/tuning_file.h"
#include "level/level_factories.h"
#include "level_fixture.h"
#include "scene/level_objects.h"

namespace korvane::testing {
namespace {

class SpawnTuningTest : public LevelFixture {
 protected:
  // Applies the text as spawn.json would be applied; gives the error, or "" when it was taken.
  std::string Apply(const std::string& text) {
    try {
      TuningFile file = TuningFile::Parse(text, "spawn.json");
      // The column count is passed in because the limit on the starting ball count depends on it:
      // an intervalHeight of 5 over 5 columns leaves 25 cells.
      tuning->ReadTuning(file.Record("SpawnManager"), spawner->column());
      spawner->ReadTuning(file.Record("Spawner"));
      file.Finish();
      return "";
    } catch (const TuningError& e) {
      return e.what();
    }
  }
};

TEST(SpawnTuning, TheShippedFileBuildsTheLevel) {
  Engine engine;
  TuningFile file = TuningFile::Load(std::string(KORVANE_DATA_DIR) + "/spawn.json");
  GameObject* view = GameObject::Create("Camera");
  view->transform().SetPosition({0, 3, -10});
  LevelObjects level = BuildLevelObjects(file, view->transform(), GameObject::Create("Canvas")->transform());
  EXPECT_NO_THROW(file.Finish());
  // The spawner takes its height from the view, which was put at 3 above.
  EXPECT_EQ(level.spawner->transform().position().y, 3);
  EXPECT_EQ(BlockFactory::Instance()->restingCount(), BlockFactory::Instance()->size);
  EXPECT_GT(BlockFactory::Instance()->size, 0);
}

TEST_F(SpawnTuningTest, FieldsOverrideTheDefaultsAndLeftOutOnesStay) {
  EXPECT_EQ(Apply(R"({"SpawnManager": {"barProbability": 0.5, "startingPhase": {"ballCount": 7}},
                      "Spawner": {"cellSize": [3, 2.5]}})"),
            "");
  EXPECT_FLOAT_EQ(tuning->barProbability, 0.5f);
  EXPECT_EQ(tuning->startingPhase.ballCount, 7);
  // Overriding ballCount inside startingPhase leaves its sibling at the default, so nested records
  // are merged field by field and not replaced whole.
  EXPECT_EQ(tuning->startingPhase.intervalHeight, 5);
  EXPECT_EQ(tuning->barragePeriodMax, 4);
  EXPECT_FLOAT_EQ(spawner->cellSize.y, 2.5f);
}

TEST_F(SpawnTuningTest, ABadValueNamesFileFieldAndValue) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"SpawnManager": {"barragePeriodMin": "two"}})",
       "spawn.json: SpawnManager.barragePeriodMin: expected a whole number"},
      {R"({"SpawnManager": {"barragePeriodMin": 5}})",
       "spawn.json: SpawnManager.barragePeriodMax: expected at least barragePeriodMin (5), got 4"},
      {R"({"SpawnManager": {"intervalHeightMin": -1}})",
       "spawn.json: SpawnManager.intervalHeightMin: expected a whole number from 0 to 1000, got -1"},
      {R"({"SpawnManager": {"startingPhase": {"ballCount": 26}}})",
       "spawn.json: SpawnManager.startingPhase.ballCount: expected at most the cells of the starting phase, "
       "intervalHeight × 5 columns = 25, got 26"},
      {R"({"SpawnManager": {"bonusDenisty": 1}})", "spawn.json: SpawnManager.bonusDenisty: unknown field"},
      {R"({"Spawner": {"cellSize": [2, 0]}})", "spawn.json: Spawner.cellSize: expected [x, y], each from 0.5 to 50, got [2,0]"},
  };
  // The cases share one fixture, so a later one relies on the earlier rejections having changed
  // nothing: a barragePeriodMin of 5 is refused only against the default maximum of 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(Apply(c.text).find(c.message), std::string::npos) << Apply(c.text);
  }
  // A rejected record leaves every value as it was.
  EXPECT_EQ(tuning->barragePeriodMin, 2);
  EXPECT_EQ(tuning->startingPhase.ballCount, 3);
  EXPECT_FLOAT_EQ(spawner->cellSize.y, 2);
  // The largest starting count that fits is taken.
  EXPECT_EQ(Apply(R"({"SpawnManager": {"startingPhase": {"ballCount": 25}}})"), "");
}

}  // namespace
}  // namespace korvane::testing
