#pragma once
// Runs the game's child processes, a given number at a time.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvane::lab {

struct ChildRun {
  std::vector<std::string> args;  // after the program
  std::filesystem::path log;      // its stderr (and stdout)
};

// Runs every child, at most `parallel` at once; `finished(index, status)` is called as each
// ends, status being its exit code, 128 + a signal, or -1 when it could not start.
void RunChildren(const std::filesystem::path& program, const std::vector<ChildRun>& runs, int parallel,
                 const std::function<void(size_t, int)>& finished);

}  // namespace korvane::lab
