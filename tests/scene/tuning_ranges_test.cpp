// The scene built from a copy of data/ with one value changed: every value outside its
// field's range stops the build with one error naming file, field, value and range.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/atomic_file.h"
#include "scene_fixture.h"

namespace korvane {
namespace {

const char* const kFiles[] = {"game_config.json", "session.json", "snake.json", "spawn.json", "audio.json", "skins.json"};

class TuningRangesTest : public SceneFixture {
 protected:
  TuningRangesTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-tuning-XXXXXX").string();
    if (::mkdtemp(pattern.data())) copyDir = pattern;
    for (const char* file : kFiles) Write(file, Shipped(file));
  }
  ~TuningRangesTest() override {
    std::error_code ec;
    if (!copyDir.empty()) std::filesystem::remove_all(copyDir, ec);
  }

  static nlohmann::json Shipped(const char* file) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(DefaultDataDir() / file, text));
    return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
  }
  void Write(const char* file, const nlohmann::json& content) {
    ASSERT_TRUE(WriteFileAtomically(copyDir / file, content.dump(2)));
  }

  // The error the scene's first frame raises from the copy, or "" when it builds.
  std::string BuildError() {
    try {
      tuning = SceneTuning::Load(copyDir);
      Build();
    } catch (const TuningError& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path copyDir;
};

TEST_F(TuningRangesTest, TheShippedDataBuilds) { EXPECT_EQ(BuildError(), ""); }

TEST_F(TuningRangesTest, EveryDefaultLiesInItsRange) {
  // Every record left out but the device tiers, which the file must give.
  for (const char* file : {"session.json", "snake.json", "spawn.json"}) Write(file, nlohmann::json::object());
  EXPECT_EQ(BuildError(), "");
}

TEST_F(TuningRangesTest, AValueOutsideItsRangeNamesFileFieldValueAndRange) {
  struct Case {
    const char* file;
    const char* pointer;  // where the value goes
    const char* value;    // as JSON
    const char* message;  // what follows "<file>: "
  };
  const Case cases[] = {
      // Values that made the game loop or allocate without end.
      {"snake.json", "/Paddle/startBallCount", "2147483647",
       "Paddle.startBallCount: expected a whole number from 1 to 1000, got 2147483647"},
      {"snake.json", "/Paddle/spacing", "-3e9", "Paddle.spacing: expected a number from 0 to 10, got -3000000000.0"},
      {"snake.json", "/Paddle/DefaultBallSpacing", "-3e9",
       "Paddle.DefaultBallSpacing: expected a number from 0 to 10, got -3000000000.0"},
      {"snake.json", "/Paddle/AutoFireSpeed", "1e-30", "Paddle.AutoFireSpeed: expected a number from 0.01 to 10, got 1e-30"},
      {"snake.json", "/BallTemplate/radius", "3e9", "BallTemplate.radius: expected a number from 0.05 to 50, got 3000000000.0"},
      {"snake.json", "/BallFactory/size", "2147483647",
       "BallFactory.size: expected a whole number from 0 to 10000, got 2147483647"},
      {"snake.json", "/BallFxFactory/warmSize", "2147483647",
       "BallFxFactory.warmSize: expected a whole number from 0 to 10000, got 2147483647"},
      {"spawn.json", "/BlockFactory/size", "2147483647",
       "BlockFactory.size: expected a whole number from 0 to 10000, got 2147483647"},
      {"spawn.json", "/Spawner/windowTopOffset", "3e9",
       "Spawner.windowTopOffset: expected a number from -200 to 200, got 3000000000.0"},
      {"spawn.json", "/SpawnManager/startingPhase/intervalHeight", "2147483647",
       "SpawnManager.startingPhase.intervalHeight: expected a whole number from 0 to 1000, got 2147483647"},
      // Values that divided by zero or overflowed.
      {"session.json", "/MainLoop/TotalMaxDuration", "0", "MainLoop.TotalMaxDuration: expected a number from 0.1 to 30, got 0"},
      {"session.json", "/MainLoop/blockDifficultyFactor", "2147483647",
       "MainLoop.blockDifficultyFactor: expected a whole number from 0 to 1000, got 2147483647"},
      // Values that made no sense but were taken.
      {"spawn.json", "/SpawnManager/barProbability", "10", "SpawnManager.barProbability: expected a number from 0 to 1, got 10"},
      {"spawn.json", "/SpawnManager/intervalBallProbability", "-1",
       "SpawnManager.intervalBallProbability: expected a number from 0 to 1, got -1"},
      {"snake.json", "/BallTemplate/radius", "-1", "BallTemplate.radius: expected a number from 0.05 to 50, got -1"},
      {"snake.json", "/BallTemplate/mass", "-1", "BallTemplate.mass: expected a number from 0.001 to 1000, got -1"},
      {"snake.json", "/Paddle/startBallCount", "0", "Paddle.startBallCount: expected a whole number from 1 to 1000, got 0"},
      {"snake.json", "/CameraAdaptSizeToKeepSameWidth/width", "0",
       "CameraAdaptSizeToKeepSameWidth.width: expected a number from 0.5 to 500, got 0"},
      {"game_config.json", "/GameLoader/GameConfigs/0/ForcedFrameRate", "0",
       "GameLoader.GameConfigs[0].ForcedFrameRate: expected a whole number from 1 to 1000, got 0"},
      {"game_config.json", "/GameLoader/Low/ProcessorCount", "-1",
       "GameLoader.Low.ProcessorCount: expected a whole number from 0 to 1024, got -1"},
      // A price factor below 1 makes later skins cheaper; a negative spacing folds the chain.
      {"skins.json", "/ShopManager/priceFactor", "0.5", "ShopManager.priceFactor: expected a number from 1 to 3, got 0.5"},
      {"skins.json", "/ShopManager/skins/3/DefaultBallSpacing", "-1",
       "ShopManager.skins[3].DefaultBallSpacing: expected a number from 0 to 5, got -1"},
      {"skins.json", "/ShopManager/skins/2/MainBall", "\"Nope\"",
       "ShopManager.skins[2].MainBall: expected the name of a sprite the game draws, got \"Nope\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.pointer + " = " + c.value);
    nlohmann::json content = Shipped(c.file);
    content[nlohmann::json::json_pointer(c.pointer)] = nlohmann::json::parse(c.value);
    Write(c.file, content);
    EXPECT_EQ(BuildError(), (copyDir / c.file).string() + ": " + c.message);
    Write(c.file, Shipped(c.file));
  }
}

TEST_F(TuningRangesTest, AKeyGivenTwiceIsRefused) {
  // The parser alone would keep the second copy and drop the first without a word.
  ASSERT_TRUE(WriteFileAtomically(copyDir / "session.json",
                                  R"({"MainLoop": {"speed": 0.01, "speed": 0.02}})"));
  EXPECT_EQ(BuildError(), (copyDir / "session.json").string() + ": MainLoop.speed: given twice in one record");
}

TEST_F(TuningRangesTest, ADirectoryNamedAsADataFileIsNotARegularFile) {
  std::filesystem::remove(copyDir / "spawn.json");
  std::filesystem::create_directory(copyDir / "spawn.json");
  EXPECT_EQ(BuildError(), (copyDir / "spawn.json").string() + ": not a regular file");
}

}  // namespace
}  // namespace korvane
