#pragma once
// A benchmark's own data directory: a new empty one under the system's temporary folder for
// each run (mkdtemp), named after the benchmark, so that two runs at once never share one and
// none meets what an earlier run left; removed at the end.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "persistence/save_slots.h"
#include "platform/core/app_info.h"

namespace korvane::bench {

class BenchDataDir {
 public:
  // Throws when no directory can be made: a benchmark must not fall back on a shared one.
  explicit BenchDataDir(const std::string& name) : path_(Make(name)) { AppInfo::SetPersistentDataPath(path_); }
  ~BenchDataDir() {
    WaitForSaves();  // a save still on its way would make the directory anew
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDataDir(const BenchDataDir&) = delete;
  BenchDataDir& operator=(const BenchDataDir&) = delete;

 private:
  static std::filesystem::path Make(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("korvane_bench_" + name + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
  }

  std::filesystem::path path_;
};

}  // namespace korvane::bench
