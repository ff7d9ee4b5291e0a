// Device tiers: the loader's choice, what a record applies to the engine, the low-definition
// periods and the data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tuning_file.h"
#include "level/block.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/sky.h"
#include "scene/scene_fixture.h"
#include "scene/session_wiring.h"
#include "session/game_config.h"
#include "session/game_loader.h"

namespace korvane {
namespace {

// The shipped threshold's figures, so that the cases read as "one short of Low".
constexpr AndroidGraphicsBucket kLow{1024, 3000, 2, 35};

// The forced rate counts only together with its flag, so both are set here. The other fields keep
// the record's defaults, which leaves the frame rate as the one thing that tells two such records
// apart.
GameConfig FrameRateRecord(int32_t fps) {
  GameConfig c;
  c.ForceFrameRate = true;
  c.ForcedFrameRate = fps;
  return c;
}

// Applying a record writes to static state in Block, Log, Time and RenderSettings, which outlives
// the scene, and the cases also change the device facts and the screen size.
class DeviceTierTest : public ::testing::Test {
 protected:
  // The tier's switches reach the blocks through the scene's links.
  DeviceTierTest() { ConnectSession(); }
  void TearDown() override {
    Block::LowCollisionOnInvincible = false;
    // A record with ShowDebugLog false turns the log off for the whole process. Left off, it would
    // make later tests that look for a log line fail for no reason of their own.
    Log::SetEnabled(true);
    AppInfo::ResetDeviceFacts();
    AppInfo::SetScreenSize(540, 960);
    Engine::ResetStatics();
  }

  // Awake makes the choice, so the loader is filled before it joins the scene.
  static void CreateLoader(std::vector<GameConfig> records, std::optional<AndroidGraphicsBucket> low) {
    GameLoader filled;
    filled.GameConfigs = std::move(records);
    // An empty threshold is a valid setup: the device is then not measured at all and gets record
    // 0, however strong it is.
    filled.Low = low;
    GameObject::Create("GameLoader")->AddComponent<GameLoader>(filled);
  }

  // Compares the whole text and ignores the level, unlike the calls to log.Count, which also name
  // the level they expect.
  bool Logged(const std::string& line) const {
    for (const LogEntry& e : log.Entries())
      if (e.text == line) return true;
    return false;
  }

  Engine engine;  // also puts the clocks back to the engine's defaults
  LogCapture log;
};

// The figures are inclusive minimums and all four must hold. Each shortfall row lowers a single
// figure by one and keeps the others exactly at the threshold, so a comparison that is dropped, or
// made strict, changes the outcome of a row. Mind the order: a row gives system memory before
// graphics memory, while kLow starts with graphics memory.
TEST_F(DeviceTierTest, ADeviceThatMeetsLowGetsRecordOneAndAnyShortfallRecordZero) {
  struct Case {
    const char* name;
    int systemMb, graphicsMb, cores, shader;
    bool withLow;
    int32_t index;
  };
  const Case cases[] = {
      {"exactly at every figure", 3000, 1024, 2, 35, true, 1},
      {"above every figure", 16000, 8192, 16, 50, true, 1},
      {"graphics memory short", 3000, 1023, 2, 35, true, 0},
      {"system memory short", 2999, 1024, 2, 35, true, 0},
      {"one core short", 3000, 1024, 1, 35, true, 0},
      {"shader level short", 3000, 1024, 2, 34, true, 0},
      {"no Low threshold", 16000, 8192, 16, 50, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::ResetStatics();
    // No device can be given index -1, so a loader that makes no choice fails the check below
    // instead of passing on the value the previous case left.
    GameLoader::CurrentConfigIndex = -1;
    AppInfo::SetDeviceFacts(c.systemMb, c.graphicsMb, c.cores, c.shader);
    // The rate that comes out names the record: 30 for record 0 and 60 for record 1.
    CreateLoader({FrameRateRecord(30), FrameRateRecord(60)},
                 c.withLow ? std::optional(kLow) : std::nullopt);
    EXPECT_EQ(GameLoader::CurrentConfigIndex, c.index);
    int32_t fps = c.index == 1 ? 60 : 30;
    EXPECT_EQ(GameLoader::CurrentGameConfig.ForcedFrameRate, fps);
    EXPECT_EQ(Time::targetFrameRate(), fps);  // the choice was applied
  }
}

TEST_F(DeviceTierTest, TheLoaderStandsBackWhenToldOrWhenTheChosenRecordIsMissing) {
  // With the flag already set the loader leaves the choice alone. Record 0 asks for 30, so a
  // target still at the engine's 60 and an untouched CurrentGameConfig show that the record was
  // not used.
  GameLoader::IsInitialized = true;
  CreateLoader({FrameRateRecord(30)}, std::nullopt);
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_EQ(GameLoader::CurrentGameConfig.ForceFrameRate, false);

  // A device that meets Low but only record 0 exists: nothing is applied, and it says so.
  GameLoader::IsInitialized = false;
  AppInfo::SetDeviceFacts(16000, 8192, 16, 50);
  CreateLoader({FrameRateRecord(30)}, kLow);
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_EQ(log.Count(LogLevel::Error, "GameLoader: no record 1 in GameConfigs (1 records)"), 1);
}

TEST_F(DeviceTierTest, DownScalingDividesTheScreenAndLogsTheNewSize) {
  struct Case {
    DownScalingType type;
    int screenWidth, screenHeight, width, height;
  };
  // Width and height are divided separately and the fraction is dropped: 1000x2000 over 3.5 is
  // 285.7x571.4, which gives 285x571, and 1081x1921 over 1.5 is 720.7x1280.7, which gives
  // 720x1280.
  const Case cases[] = {
      {DownScalingType::ByTwoAndAHalf, 1080, 2340, 432, 936},
      {DownScalingType::ByOneAndAHalf, 1081, 1921, 720, 1280},  // rounded down
      {DownScalingType::ByThreeAndAHalf, 1000, 2000, 285, 571},
      {DownScalingType::ByFour, 1080, 2340, 270, 585},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    log.Clear();
    AppInfo::SetScreenSize(c.screenWidth, c.screenHeight);
    GameConfig config;
    config.resolutionDownScaling = c.type;
    // The second application is the next scene load's: it must not divide again.
    for (int load = 0; load < 2; ++load) config.Initialize();
    std::string line = "Perf: Resolution change to " + std::to_string(c.width) + "x" + std::to_string(c.height);
    // Both loads must log the same size. Had the second one divided the result of the first,
    // 432x936 over 2.5 would have been logged as 172x374 and the count would be 1. The log is
    // cleared for each case so that the count covers these two loads alone.
    EXPECT_EQ(log.Count(LogLevel::Info, line), 2);
    // The setting is kept as a divisor, not as a size, so RenderSize is given the full screen
    // again and has to arrive at the size that was logged.
    RenderSettings::Size size = RenderSettings::RenderSize(c.screenWidth, c.screenHeight);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST_F(DeviceTierTest, ADefaultRecordLeavesTheEngineAsItIs) {
  // A count of 1 makes a stray write visible: a record that switched the vertical sync off without
  // being asked would leave 0.
  Time::SetVSyncCount(1);
  GameConfig().Initialize();
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_EQ(Time::vSyncCount(), 1);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(RenderSettings::resolutionDivisor, 1.0f);
  EXPECT_FALSE(RenderSettings::clearColor);
  EXPECT_TRUE(Log::Enabled());
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DeviceTierTest, EachSwitchAppliesItsEngineSetting) {
  Time::SetVSyncCount(1);
  // The values differ from what the engine starts with (45 against 60 for the rate, 0.1 against a
  // third for the longest delta), so each check can pass only if the record was applied.
  GameConfig config = FrameRateRecord(45);
  config.ForcedNoVSync = true;
  config.forceBlackBackground = true;
  config.ForceMaximumDeltaTime = true;
  config.ForcedMaximumDeltaTime = 0.1f;
  config.ShowDebugLog = false;
  config.lowCollisionOnInvincible = true;
  config.Initialize();
  EXPECT_EQ(Time::targetFrameRate(), 45);
  EXPECT_EQ(Time::vSyncCount(), 0);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.1f);
  EXPECT_EQ(RenderSettings::clearColor, Color::Black());
  EXPECT_FALSE(Log::Enabled());
  EXPECT_TRUE(Block::LowCollisionOnInvincible);
  EXPECT_TRUE(Logged("Target Frame Rate set to 45"));  // written before the log went off

  // Without ForceFrameRate the vertical sync is not touched; the blocks' switch is copied
  // either way.
  Time::SetVSyncCount(1);
  // ForcedNoVSync is still true from above, yet the count of 1 has to survive: that switch is
  // looked at only when the frame rate is forced too.
  config.ForceFrameRate = false;
  config.lowCollisionOnInvincible = false;
  config.Initialize();
  EXPECT_EQ(Time::vSyncCount(), 1);
  EXPECT_FALSE(Block::LowCollisionOnInvincible);
}

// The limit of 24 is itself accepted: 23 leaves the rate alone, 24 is taken. The log line gives
// the rate in effect and not the one asked for, so a forced 20 over a running 45 reports 45.
TEST_F(DeviceTierTest, AForcedFrameRateBelow24KeepsTheEnginesRateAndReportsIt) {
  struct Case {
    int32_t forced, target;
  };
  const Case cases[] = {{20, 45}, {23, 45}, {24, 24}, {90, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forced);
    log.Clear();
    // 45 is neither the engine's default of 60 nor one of the forced rates, so a rate that was
    // kept cannot be mistaken for one that was reset.
    Time::SetTargetFrameRate(45);
    FrameRateRecord(c.forced).Initialize();
    EXPECT_EQ(Time::targetFrameRate(), c.target);
    EXPECT_TRUE(Logged("Target Frame Rate set to " + std::to_string(c.target)));
  }
}

// The whole scene, so that the session controller is there to hand over to and clean up.
class DeviceTierSceneTest : public SceneFixture {
 protected:
  // Building the scene is left to each test, because the device facts must be in place before the
  // loader inside it chooses.
  void SetUp() override {
    engine.AddTrimHandler([this] { ++cleanUps; });
  }
  void TearDown() override {
    AppInfo::ResetDeviceFacts();
    Block::LowCollisionOnInvincible = false;
  }
  // The clean-up the session controller asks for runs the engine's trim handlers.
  int cleanUps = 0;
};

TEST_F(DeviceTierSceneTest, TheChoiceReachesTheSessionControllerWhicheverIsCreatedFirst) {
  AppInfo::SetDeviceFacts(2048, 1024, 8, 35);  // short of memory
  Build();  // the builder creates the loader first and fills the controller from its choice
  EXPECT_EQ(GameLoader::CurrentConfigIndex, 0);
  EXPECT_EQ(loop().gameConfig.ForcedFrameRate, GameLoader::CurrentGameConfig.ForcedFrameRate);

  // A loader that comes after the controller hands its choice over.
  AppInfo::SetDeviceFacts(8192, 4096, 8, 45);
  // The controller holds its own copy of the record, filled from index 0 during Build. It matches
  // CurrentGameConfig after this second choice only if the new loader replaced that copy.
  GameLoader::Create(tuning.gameConfig.Record("GameLoader"));
  EXPECT_EQ(GameLoader::CurrentConfigIndex, 1);
  EXPECT_EQ(loop().gameConfig.ForcedFrameRate, GameLoader::CurrentGameConfig.ForcedFrameRate);
  EXPECT_EQ(loop().gameConfig.resolutionDownScaling, GameLoader::CurrentGameConfig.resolutionDownScaling);
}

using LowDefinitionTest = DeviceTierSceneTest;

// Only the end of the bonus asks for a clean-up; the start just lowers the rate. The request goes
// through the session controller, which is why the scene is built although the record under test
// is a local one.
TEST_F(LowDefinitionTest, AStarBonusRunsAt30AndItsEndRestoresTheRecordsRateAndCleansUp) {
  Build();
  GameConfig config = FrameRateRecord(60);
  config.LowerFrameRateOnInvincible = true;
  config.Initialize();
  config.setLowDefBonusConditionsIfNedeed(true);
  EXPECT_EQ(Time::targetFrameRate(), 30);
  EXPECT_EQ(cleanUps, 0);
  config.setLowDefBonusConditionsIfNedeed(false);
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_EQ(cleanUps, 1);
}

// Lowering needs LowerFrameRateOnInvincible, ForceFrameRate and a forced rate that is not under
// the limit of 24. Each row breaks one of these and keeps the other two.
TEST_F(LowDefinitionTest, WithoutEveryConditionTheSwitchDoesNothing) {
  struct Case {
    const char* name;
    bool lowerOnInvincible, forceFrameRate;
    int32_t forced;
  };
  Build();
  const Case cases[] = {
      {"LowerFrameRateOnInvincible clear", false, true, 60},
      {"ForceFrameRate clear", true, false, 60},
      {"ForcedFrameRate 20", true, true, 20},
      {"ForcedFrameRate 23", true, true, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameConfig config = FrameRateRecord(c.forced);
    config.ForceFrameRate = c.forceFrameRate;
    config.LowerFrameRateOnInvincible = c.lowerOnInvincible;
    // 50 is neither the bonus rate of 30 nor a forced rate from the table, so a lowering and a
    // restoring would both show.
    Time::SetTargetFrameRate(50);
    config.setLowDefBonusConditionsIfNedeed(true);
    EXPECT_EQ(Time::targetFrameRate(), 50);
    config.setLowDefBonusConditionsIfNedeed(false);
    EXPECT_EQ(Time::targetFrameRate(), 50);
  }
  // Counted over all the rows: ending a bonus that never lowered the rate must not ask for a
  // clean-up either.
  EXPECT_EQ(cleanUps, 0);
}

// The message a "GameLoader" record raises, or "" when it reads cleanly.
std::string ErrorOf(const std::string& loaderJson) {
  try {
    // The name passed to Parse is only a label for the messages; the text comes from the argument,
    // so no file is read.
    TuningFile file = TuningFile::Parse(R"({"GameLoader": )" + loaderJson + "}", "game_config.json");
    // This loader is a plain local that never joins a scene, so the record is read and checked
    // without a choice being made or applied.
    GameLoader loader;
    loader.ReadTuning(file.Record("GameLoader"));
    // Finish stays inside the try, so that a complaint it raises is returned in the same way as
    // one from ReadTuning.
    file.Finish();
  } catch (const TuningError& e) {
    return e.what();
  }
  return "";
}

TEST_F(DeviceTierTest, TheShippedTiersGiveWeakDevicesFewerPixelsAndFrames) {
  TuningFile file = TuningFile::Load(KORVANE_DATA_DIR "/game_config.json");
  AppInfo::SetDeviceFacts(2048, 1024, 8, 35);  // short of memory
  GameLoader::Create(file.Record("GameLoader"));
  EXPECT_NO_THROW(file.Finish());
  EXPECT_EQ(GameLoader::CurrentConfigIndex, 0);
  // This has to be a copy. The next Create overwrites the static CurrentGameConfig, and a
  // reference would end up comparing the strong record with itself. The reference taken for the
  // strong one is fine, since no further loader follows.
  const GameConfig weak = GameLoader::CurrentGameConfig;

  AppInfo::SetDeviceFacts(8192, 4096, 8, 45);
  GameLoader::Create(file.Record("GameLoader"));  // the next scene load, on a strong device
  EXPECT_EQ(GameLoader::CurrentConfigIndex, 1);
  const GameConfig& strong = GameLoader::CurrentGameConfig;
  EXPECT_EQ(Time::targetFrameRate(), strong.ForcedFrameRate);
  EXPECT_LT(weak.ForcedFrameRate, strong.ForcedFrameRate);
  // A larger divisor means fewer pixels, hence the comparison runs the opposite way to the frame
  // rates.
  EXPECT_GT(GameConfig::Divisor(weak.resolutionDownScaling), GameConfig::Divisor(strong.resolutionDownScaling));
}

// The number of records depends on Low: two with it, one without it, and a missing list counts as
// none. Messages give the path down to the list index and, for an unknown field or a bad value,
// usually the value that was found.
TEST(DeviceTierDataTest, ErrorsNameTheFileTheFieldAndTheValue) {
  // A fragment without outer braces, spliced into the rows that need a complete threshold. Rows
  // without it show what is demanded when Low is absent or lacks a field.
  const std::string low = R"("Low": {"GraphicsMemorySize": 1, "SystemMemorySize": 1, "ProcessorCount": 1,
                                      "ShaderLevel": 1})";
  struct Case {
    std::string json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"GameConfigs": [{}, {"ForcedFrameRat": 60}], )" + low + "}",
       "game_config.json: GameLoader.GameConfigs[1].ForcedFrameRat: unknown field (value 60)"},
      {R"({"GameConfigs": [{"ForcedFrameRate": "60"}]})",
       "game_config.json: GameLoader.GameConfigs[0].ForcedFrameRate: expected a whole number"},
      {R"({"GameConfigs": [{"resolutionDownScaling": "ByFive"}]})",
       "GameLoader.GameConfigs[0].resolutionDownScaling: expected one of None, ByOneAndAHalf, ByTwo, "
       "ByTwoAndAHalf, ByThree, ByThreeAndAHalf, ByFour, got \"ByFive\""},
      {R"({"GameConfigs": [{"resolutionDownScaling": 3}]})",
       "GameLoader.GameConfigs[0].resolutionDownScaling: expected one of None"},
      {R"({"GameConfigs": [{"ForcedMaximumDeltaTime": 0}]})",
       "GameLoader.GameConfigs[0].ForcedMaximumDeltaTime: expected a number from 0.001 to 10, got 0"},
      {R"({"GameConfigs": [{}, {}], "Low": {"GraphicsMemorySize": 1, "SystemMemorySize": 1,
                                           "ProcessorCount": 1}})",
       "GameLoader.Low.ShaderLevel: expected a value (the field is missing)"},
      {R"({"GameConfigs": [{}], )" + low + "}",
       "GameLoader.GameConfigs: expected 2 records (0: devices below Low, 1: devices that meet it), got 1"},
      {R"({"GameConfigs": [{}, {}, {}], )" + low + "}", "GameLoader.GameConfigs: expected 2 records"},
      {R"({"GameConfigs": [{}, {}]})", "GameLoader.GameConfigs: expected 1 record (without Low"},
      {R"({})", "GameLoader.GameConfigs: expected 1 record"},
      {R"({"GameConfigs": [{}], "Medium": {}})", "game_config.json: GameLoader.Medium: unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error = ErrorOf(c.json);
    // The expected text may be just a part of the message, so a row can leave out the file name or
    // the end of a long sentence.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The well-formed counterpart of the rows above: two empty records and the same fragment read
  // without an error, so the failures come from what each row changes.
  EXPECT_EQ(ErrorOf(R"({"GameConfigs": [{}, {}], )" + low + "}"), "");
}

}  // namespace
}  // namespace korvane
