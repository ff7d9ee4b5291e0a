#pragma once
// Gives a test its own empty persistent data directory, fresh preferences and fresh class-wide
// values, and removes the directory afterwards, so that no test meets another's files or the
// player's own profile.
#include <gtest/gtest.h>

#include <filesystem>

namespace korvane::test {

class TempDataDir {
 public:
  // Throws when no directory can be made: a test must not fall back on the real data directory.
  TempDataDir();
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path dir;
};

// A fixture for tests that need only the directory.
class TempDataDirTest : public ::testing::Test {
 protected:
  TempDataDir data_;
  const std::filesystem::path& dir_ = data_.dir;
};

}  // namespace korvane::test
