#include "platform/core/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// Keys and texts that JSON must escape, and floats at the ends of their range, come back as
// they went in; broken UTF-8 becomes U+FFFD instead of a file the next start cannot read.
TEST_F(PrefsTest, AwkwardKeysAndValuesSurviveAReload) {
  struct Case {
    std::string key, value, expected;
  };
  const Case cases[] = {
      {"quote\"and\\slash", "line\nbreak\ttab\x01", "line\nbreak\ttab\x01"},
      {"unicode", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
      {"broken", "a\xff" "b\xc3", "a\xef\xbf\xbd" "b\xef\xbf\xbd"},
      {"overlong", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) Prefs::SetString(c.key, c.value);
  Prefs::SetFloat("tiny", 1e-38f);
  Prefs::SetFloat("huge", 3.4e38f);
  Prefs::SetFloat("third", 1.0f / 3);
  Prefs::Reload();
  EXPECT_TRUE(Prefs::UnreadableFileReason().empty()) << Prefs::UnreadableFileReason();
  for (const Case& c : cases) EXPECT_EQ(Prefs::GetString(c.key), c.expected) << c.key;
  EXPECT_EQ(Prefs::GetFloat("tiny"), 1e-38f);
  EXPECT_EQ(Prefs::GetFloat("huge"), 3.4e38f);
  EXPECT_EQ(Prefs::GetFloat("third"), 1.0f / 3);
}

// The first keys set after a load take entries made ahead at the load; more keys than those, and
// a key longer than their room, are kept all the same, and no entry made ahead shows as a key.
TEST_F(PrefsTest, KeysSetAfterTheLoadAreAllKept) {
  const std::string longKey(80, 'k');
  Prefs::SetInt("first", 1);  // loads the file
  for (int i = 0; i < 12; ++i) Prefs::SetInt("key" + std::to_string(i), i * 10);
  Prefs::SetString(longKey, "long");
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("first"), 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Prefs::GetInt("key" + std::to_string(i), -1), i * 10) << i;
  EXPECT_EQ(Prefs::GetString(longKey), "long");
  EXPECT_FALSE(Prefs::HasKey(""));
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An unusable file reads as empty preferences and says why; the first write moves it aside with
// its bytes intact (never over an earlier one) and one warning, then writes a good file.
TEST_F(PrefsTest, AnUnreadableFileIsMovedAsideBeforeTheFirstWrite) {
  struct Case {
    const char* what;
    std::string content;
    const char* reason;
  };
  const Case cases[] = {
      {"garbage", "{not json", "not JSON"},
      {"zero bytes", "", "not JSON"},
      {"an array", "[1,2,3]", "not a JSON object"},
      {"nested a million deep", std::string(1000000, '['), "nested deeper than 16 levels"},
      {"deep but well formed", "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}",
       "nested deeper than 16 levels"},
  };
  std::filesystem::create_directories(dir);
  int moved = 0;
  for (const Case& c : cases) {
    { std::ofstream(dir / "prefs.json", std::ios::binary) << c.content; }
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestScore", 7), 7) << c.what;
    EXPECT_NE(Prefs::UnreadableFileReason().find(c.reason), std::string::npos) << c.what << ": "
                                                                               << Prefs::UnreadableFileReason();
    EXPECT_EQ(Read(dir / "prefs.json"), c.content) << c.what << ": reading alone moves nothing";
    LogCapture log;
    EXPECT_TRUE(Prefs::SetInt("BestScore", 9));
    EXPECT_EQ(log.Count(LogLevel::Warning, "unreadable"), 1) << c.what;
    ++moved;
    EXPECT_EQ(Read(dir / ("prefs.json.unreadable-" + std::to_string(moved))), c.content) << c.what;
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestScore"), 9) << c.what;
    EXPECT_EQ(Prefs::UnreadableFileReason(), "") << c.what;
  }
  // The first one is still there as it was.
  EXPECT_EQ(Read(dir / "prefs.json.unreadable-1"), "{not json");
}

// A huge file is refused by its size, before a byte of it is read.
TEST_F(PrefsTest, AHugeFileIsRefusedBeforeItIsRead) {
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "prefs.json") << "{}"; }
  std::filesystem::resize_file(dir / "prefs.json", 100u << 20);  // sparse: costs no disk
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("BestScore"));
  EXPECT_NE(Prefs::UnreadableFileReason().find("more than the 1048576 allowed"), std::string::npos)
      << Prefs::UnreadableFileReason();
  EXPECT_TRUE(Prefs::SetInt("BestScore", 1));
  EXPECT_EQ(std::filesystem::file_size(dir / "prefs.json.unreadable-1"), 100u << 20);
}

// A FIFO would block a reader until someone writes to it: it is refused at once, and moved aside.
TEST_F(PrefsTest, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0600), 0);
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("BestScore", 3), 3);
  EXPECT_NE(Prefs::UnreadableFileReason().find("not a regular file"), std::string::npos)
      << Prefs::UnreadableFileReason();
  EXPECT_TRUE(Prefs::SetInt("BestScore", 4));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "prefs.json.unreadable-1"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "prefs.json"));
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
