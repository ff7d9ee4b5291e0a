#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvane {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("korvane-atomic-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
  std::filesystem::create_directories(file.string() + ".tmp");  // the temporary cannot be created
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(file, "lost", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  std::string content;
  ASSERT_TRUE(ReadWholeFile(file, content));
  EXPECT_EQ(content, "kept");
}

}  // namespace
}  // namespace korvane
