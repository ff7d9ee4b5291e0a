#include "scene/main_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/engine.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// A copy of the shipped data in which one file can be spoilt, in the test's own data directory.
class MainSceneDataTest : public ::testing::Test {
 protected:
  MainSceneDataTest() {
    std::filesystem::copy(DefaultDataDir(), dir, std::filesystem::copy_options::recursive |
                                                      std::filesystem::copy_options::overwrite_existing);
  }
  void Write(const char* file, const std::string& text) { std::ofstream(dir / file) << text; }

  Engine engine;
  test::TempDataDir data;  // after the engine: made after it, removed before it goes
  const std::filesystem::path& dir = data.dir;
};

TEST_F(MainSceneDataTest, AnUnknownFieldStopsTheFirstBuildNamingFileFieldAndValue) {
  Write("snake.json", R"({"Paddle": {"spacnig": 0.7}})");
  RegisterMainScene(engine, dir);
  engine.LoadScene("main");
  try {
    engine.Frame(1.0f / 60);
    FAIL() << "the scene was built from a bad file";
  } catch (const TuningError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("snake.json: Paddle.spacnig: unknown field (value 0.7)"), std::string::npos) << message;
  }
}

TEST_F(MainSceneDataTest, AMissingOrMalformedFileIsRefusedBeforeAnyFrame) {
  Write("session.json", "{ \"MainLoop\": ");
  EXPECT_THROW(RegisterMainScene(engine, dir), TuningError);
  std::filesystem::remove(dir / "session.json");
  EXPECT_THROW(RegisterMainScene(engine, dir), TuningError);
}

}  // namespace
}  // namespace korvane
