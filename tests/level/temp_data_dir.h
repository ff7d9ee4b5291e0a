#pragma once
// Gives a test its own empty persistent data directory, fresh preferences and no profile
// left from an earlier test.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"

namespace korvane::testing {

class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-level-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir = pattern;
    AppInfo::SetPersistentDataPath(dir);
    Prefs::Reload();
    Engine::ResetStatics();
  }
  ~TempDataDir() {
    Engine::ResetStatics();
    Prefs::Reload();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  std::filesystem::path dir;
};

}  // namespace korvane::testing
