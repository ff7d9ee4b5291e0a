#pragma once
// The persistent data directory of a fuzzer: made at its first input under the temporary
// directory, removed at exit, so that no run touches the player's real profile.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/app_info.h"
#include "platform/core/log.h"

namespace korvane::fuzz {

// Never destroyed, so that the exit handler can still use it.
inline const std::filesystem::path& DataDir() {
  static const std::filesystem::path* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    AppInfo::SetPersistentDataPath(pattern);
    Log::SetEnabled(false);
    return new std::filesystem::path(pattern);
  }();
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(*dir, ec);
  }) == 0;
  (void)cleanup;
  return *dir;
}

}  // namespace korvane::fuzz
