#include "platform/core/app_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// Where the game looks for data/ and fonts/ from the folder of its executable.
TEST(AppInfoShareDir, FoundBesideTheExecutableInstalledOrInTheBuildTree) {
  struct Case {
    const char* made;    // the share folder that exists, "" for none
    const char* exeDir;  // the executable's folder
    const char* found;
  } cases[] = {
      {"build/share/korvane", "build", "build/share/korvane"},               // build/korvane
      {"build/share/korvane", "build/tests", "build/share/korvane"},         // a test program
      {"prefix/share/korvane", "prefix/bin", "prefix/share/korvane"},        // installed
      {"", "prefix/bin", "prefix/share/korvane"},                            // nothing: where it belongs
      {"prefix/bin/share/korvane", "prefix/bin", "prefix/bin/share/korvane"},  // the nearer one wins
  };
  for (const Case& c : cases) {
    test::TempDataDir scratch;
    SCOPED_TRACE(std::string(c.exeDir) + " with " + c.made);
    if (*c.made) std::filesystem::create_directories(scratch.dir / c.made);
    std::filesystem::create_directories(scratch.dir / c.exeDir);
    EXPECT_EQ(AppInfo::ShareDirFor(scratch.dir / c.exeDir), scratch.dir / c.found);
  }
}

// A file where the folder belongs is not taken for it.
TEST(AppInfoShareDir, AFileNamedLikeTheFolderIsPassedOver) {
  test::TempDataDir scratch;
  std::filesystem::create_directories(scratch.dir / "prefix/bin/share");
  std::ofstream(scratch.dir / "prefix/bin/share/korvane") << "not a folder";
  EXPECT_EQ(AppInfo::ShareDirFor(scratch.dir / "prefix/bin"), scratch.dir / "prefix/share/korvane");
}

}  // namespace
}  // namespace korvane
