#include "platform/core/app_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

namespace korvane {
namespace {

// The system's language from the locale variables, through SDL and without it alike.
TEST(AppInfoSystemLanguage, ComesFromTheLocaleAndAnOverrideWins) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    saved.push_back({var, v ? v : "", v != nullptr});
    ::unsetenv(var);
  }
  struct Case {
    const char* var;
    const char* value;
    const char* language;
  } cases[] = {
      {"LANG", "de_DE.UTF-8", "German"}, {"LC_ALL", "fr_FR", "French"}, {"LANG", "es", "Spanish"},
      {"LANG", "it_IT@euro", "Italian"}, {"LANG", "C", "English"},      {"LANG", "C.UTF-8", "English"},
      {"LANG", "xx_YY", "English"},     {"LANGUAGE", "it:en", "Italian"},
  };
  for (const Case& c : cases) {
    ::setenv(c.var, c.value, 1);
    EXPECT_EQ(AppInfo::SystemLanguage(), c.language) << c.var << "=" << c.value;
    ::unsetenv(c.var);
  }
  ::setenv("LANG", "de_DE.UTF-8", 1);
  AppInfo::SetSystemLanguageOverride("Spanish");
  EXPECT_EQ(AppInfo::SystemLanguage(), "Spanish");
  AppInfo::SetSystemLanguageOverride("");
  EXPECT_EQ(AppInfo::SystemLanguage(), "German");
  ::unsetenv("LANG");
  for (const Saved& s : saved)
    if (s.set) ::setenv(s.name, s.value.c_str(), 1);
}

}  // namespace
}  // namespace korvane
