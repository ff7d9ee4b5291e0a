#pragma once
// A benchmark's data directory: a new empty one for each run (two runs at once never share
// one, and none touches the player's profile); the caller removes it at the end.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvane {

inline std::filesystem::path MakeBenchDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  return pattern;
}

}  // namespace korvane
