#include "platform/core/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/app_info.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("korvane-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    AppInfo::SetPersistentDataPath(dir);
    Prefs::Reload();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    Prefs::Reload();
  }
  std::filesystem::path dir;
};

TEST_F(PrefsTest, ValuesSurviveAReloadWithTheirTypes) {
  Prefs::SetInt("BestScore", 1234);
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetString("PlayerDataMD5", "219876543210");
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("BestScore"), 1234);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("PlayerDataMD5"), "219876543210");
  // Another type under the same key reads as the default.
  EXPECT_EQ(Prefs::GetInt("volume", -1), -1);
  EXPECT_EQ(Prefs::GetString("BestScore", "none"), "none");
  EXPECT_TRUE(Prefs::HasKey("volume"));
  Prefs::DeleteKey("volume");
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("volume"));
  EXPECT_TRUE(Prefs::HasKey("BestScore"));
}

TEST_F(PrefsTest, ACorruptFileGivesEmptyPreferencesAndOneWarning) {
  std::filesystem::create_directories(dir);
  for (const char* content : {"{not json", "[1,2,3]", ""}) {
    std::ofstream(dir / "prefs.json") << content;
    Prefs::Reload();
    LogCapture log;
    EXPECT_EQ(Prefs::GetInt("BestScore", 7), 7) << content;
    EXPECT_EQ(log.Count(LogLevel::Warning, "unreadable"), 1) << content;
    Prefs::SetInt("BestScore", 9);  // the next write replaces the bad file
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestScore"), 9);
  }
}

TEST_F(PrefsTest, WritesLeaveNoTemporaryFilesBehind) {
  for (int i = 0; i < 20; ++i) Prefs::SetInt("n", i);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename(), "prefs.json");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace korvane
