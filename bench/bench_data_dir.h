#pragma once
// A benchmark's own data directory under the system's temporary folder, named after the
// benchmark and the process, so that two runs at once never share one; removed at the end.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "persistence/save_slots.h"
#include "platform/core/app_info.h"

namespace korvane::bench {

class BenchDataDir {
 public:
  explicit BenchDataDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("korvane_bench_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    AppInfo::SetPersistentDataPath(path_);
  }
  ~BenchDataDir() {
    WaitForSaves();  // a save still on its way would make the directory anew
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDataDir(const BenchDataDir&) = delete;
  BenchDataDir& operator=(const BenchDataDir&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace korvane::bench
