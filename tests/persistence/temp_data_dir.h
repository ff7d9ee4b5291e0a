#pragma once
// Gives each test its own empty persistent data directory and fresh preferences.
#include <gtest/gtest.h>

#include <filesystem>

namespace korvane::test {

class TempDataDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir_;
};

}  // namespace korvane::test
