/*
 * Gives each test a new temporary data directory, reloads preferences once the path points there,
 * and deletes the directory afterwards.
 */
#include <unistd.h>

#include <string>

#include "platform/core/app_info.h"
#include "platform/core/prefs.h"
#include "temp_data_dir.h"

namespace korvane::test {

void TempDataDir::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // mkdtemp filled in the X's in place.
  dir_ = pattern;
  AppInfo::SetPersistentDataPath(dir_);
  Prefs::Reload();
}

void TempDataDir::TearDown() {
  Prefs::Reload();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace korvane::test
