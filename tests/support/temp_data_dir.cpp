/*
 * Points the persistent data path at a new temporary directory for one test, then resets the
 * class-wide state and deletes the directory.
 */
#include "support/temp_data_dir.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"

namespace korvane::test {
namespace {

std::filesystem::path MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern becomes the real path.
  if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  return pattern;
}

}  // namespace

TempDataDir::TempDataDir() : dir(MakeTempDir()) {
  AppInfo::SetPersistentDataPath(dir);
  Prefs::Reload();
  Engine::ResetStatics();
}

TempDataDir::~TempDataDir() {
  Engine::ResetStatics();
  Prefs::Reload();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace korvane::test
