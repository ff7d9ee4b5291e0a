/*
 * Exercises file writing that replaces a whole file by way of a ".tmp" neighbour, reading with a
 * size limit, and moving a bad file aside under a numbered name. The tests set up real obstacles
 * on disk: a leftover temporary, a directory in the way, a fifo, and a gap in the numbering. Each
 * works in its own directory, cleared before and after.
 */
#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace korvane {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests in this suite do not share a
    // directory.
    dir = std::filesystem::temp_directory_path() /
          ("korvane-atomic-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left if it ended before TearDown.
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndAStaleTemporaryOneFromAKilledWrite) {
  auto file = dir / "Save" / "PlayerData.slash";  // the directory is created on the way
  ASSERT_TRUE(WriteFileAtomically(file, "old"));
  std::ofstream(file.string() + ".tmp") << "torn half of a write";
  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  std::string content;
  ASSERT_TRUE(ReadWholeFile(file, content));
  EXPECT_EQ(content, "new");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST_F(AtomicFileTest, AFailedWriteSaysWhyAndKeepsTheOldFile) {
  auto file = dir / "prefs.json";
  ASSERT_TRUE(WriteFileAtomically(file, "kept"));
  // A directory with the temporary's name makes creating that file fail even when the tests run as
  // root, which a permission change would not.
  std::filesystem::create_directories(file.string() + ".tmp");  // the temporary cannot be created
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(file, "lost", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  std::string content;
  ASSERT_TRUE(ReadWholeFile(file, content));
  EXPECT_EQ(content, "kept");
}

TEST_F(AtomicFileTest, ReadsOnlyRegularFilesWithinTheLimitAndNeverBlocks) {
  std::filesystem::create_directories(dir / "a directory");
  ASSERT_TRUE(WriteFileAtomically(dir / "ten", "0123456789"));
  // Opening a fifo for reading normally waits for a writer. None exists here, so a reader that
  // opened it in the ordinary way would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    size_t maxBytes;
    ReadStatus status;
    const char* error;
  };
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
  const Case cases[] = {
      {"ten", 10, ReadStatus::Ok, ""},
      {"ten", 9, ReadStatus::TooLarge, "holds 10 bytes, more than the 9 allowed"},
      {"missing", 10, ReadStatus::Missing, ""},
      {"fifo", 10, ReadStatus::NotRegular, "is not a regular file"},
      {"a directory", 10, ReadStatus::NotRegular, "is not a regular file"},
  };
  for (const Case& c : cases) {
    // A marker value, to show that the output string changes only when the read succeeds.
    std::string content = "untouched";
    FileRead read = ReadRegularFile(dir / c.name, content, c.maxBytes);
    EXPECT_EQ(read.status, c.status) << c.name;
    // An empty expected text is found in any string, so the rows with "" put no condition on the
    // message.
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
    EXPECT_EQ(content, c.status == ReadStatus::Ok ? "0123456789" : "untouched") << c.name;
  }
}

// Three moves give the numbers 1 to 3. Removing 2 and moving again must fill that gap, so the
// copies end up as first, fourth, third.
TEST_F(AtomicFileTest, MoveAsideTakesTheFirstFreeNumberAndNeverReplacesAnEarlierCopy) {
  const auto file = dir / "PlayerData.slash";
  for (const char* content : {"first", "second", "third"}) {
    ASSERT_TRUE(WriteFileAtomically(file, content));
    std::optional<std::filesystem::path> moved = MoveAside(file);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // A gap left by a removed copy is filled; the later ones stay as they were.
  std::filesystem::remove(dir / "PlayerData.slash.unreadable-2");
  ASSERT_TRUE(WriteFileAtomically(file, "fourth"));
  EXPECT_EQ(MoveAside(file), dir / "PlayerData.slash.unreadable-2");
  const char* expected[] = {"first", "fourth", "third"};
  for (int n = 1; n <= 3; ++n) {
    std::string content;
    ASSERT_TRUE(ReadWholeFile(dir / ("PlayerData.slash.unreadable-" + std::to_string(n)), content));
    EXPECT_EQ(content, expected[n - 1]);
  }
  std::string error;
  // The file was moved away just above, so there is nothing left to move and the call must report
  // failure.
  EXPECT_FALSE(MoveAside(file, &error));
  EXPECT_NE(error.find("cannot move"), std::string::npos) << error;
}

}  // namespace
}  // namespace korvane
