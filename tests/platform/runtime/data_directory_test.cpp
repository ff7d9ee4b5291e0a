/*
 * Tests exclusive claims on a data directory: a successful claim creates the directory and returns
 * an owner, and a failed one returns null and writes the reason to an error string. Ownership
 * lasts as long as the returned pointer, so the tests release a claim by resetting it. Each test
 * works in a fresh temporary root or claims temporary directories, which vanish on release.
 */
#include "platform/runtime/data_directory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_data_dir.h"

namespace korvane {
namespace {

class DataDirectoryTest : public ::testing::Test {
 protected:
  test::TempDataDir temp;
  // Bound to a member of temp, so it must stay declared after it.
  const std::filesystem::path& root = temp.dir;
  std::string error;
};

TEST_F(DataDirectoryTest, CreatesAMissingDirectoryAndHoldsItUntilReleased) {
  const std::filesystem::path dir = root / "a" / "b";
  auto first = DataDirectory::Claim(dir, error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_FALSE(first->temporary());
  // A second game on the same directory: refused, in one line naming it.
  EXPECT_EQ(DataDirectory::Claim(dir, error), nullptr);
  EXPECT_EQ(error, "the data directory '" + dir.string() + "' is in use by another Korvane process");
  first.reset();
  // The lock went with the holder; its file stays and blocks nothing.
  EXPECT_TRUE(DataDirectory::Claim(dir, error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir));
}

TEST_F(DataDirectoryTest, RefusesWhatCannotHoldFiles) {
  const std::filesystem::path file = root / "file";
  // The unnamed stream closes at the end of this statement, so the file exists before the claim
  // tries to go beneath it.
  std::ofstream(file) << "x";
  EXPECT_EQ(DataDirectory::Claim(file / "x", error), nullptr);
  EXPECT_EQ(error, "cannot create the data directory '" + (file / "x").string() + "': Not a directory");
  EXPECT_EQ(DataDirectory::Claim(file, error), nullptr);
  EXPECT_NE(error.find("'" + file.string() + "'"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(DataDirectoryTest, TemporaryDirectoryIsFreshAndRemovedWhenReleased) {
  auto a = DataDirectory::ClaimTemporary(error);
  auto b = DataDirectory::ClaimTemporary(error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_TRUE(a->temporary());
  EXPECT_NE(a->path(), b->path());
  // Copied, because the path must still be known once the owner is gone.
  const std::filesystem::path kept = a->path();
  std::filesystem::create_directories(kept / "Save");
  // A file in a subdirectory makes the release remove a whole tree, not just an empty directory.
  std::ofstream(kept / "Save" / "PlayerData.slash") << "x";
  a.reset();
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(b->path()));
}

}  // namespace
}  // namespace korvane
