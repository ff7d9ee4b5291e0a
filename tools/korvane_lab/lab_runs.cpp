/*
 * Spawns one child per entry, its output going to that entry's log, and refills the pool as
 * children end. A map from process id to list index ties each end to its start, as children may
 * end in any order. Callbacks run on the calling thread, between waits.
 */
#include "lab_runs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <map>

extern char** environ;

namespace korvane::lab {
namespace {

pid_t Start(const std::filesystem::path& program, const ChildRun& run) {
  std::vector<std::string> args{program.string()};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  // These pointers lead into args, which must not change until the spawn is done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open: descriptor 1 is the log by now, so both streams share one file offset.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

void RunChildren(const std::filesystem::path& program, const std::vector<ChildRun>& runs, int parallel,
                 const std::function<void(size_t, int)>& finished) {
  std::map<pid_t, size_t> running;
  size_t next = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && static_cast<int>(running.size()) < parallel) {
      pid_t pid = Start(program, runs[next]);
      if (pid < 0) finished(next, -1);
      else running[pid] = next;
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;  // no children left that we know of
    auto it = running.find(pid);
    if (it == running.end()) continue;
    // Exit code 2 gives 2; death by SIGKILL (9) gives 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished(it->second, code);
    running.erase(it);
  }
}

}  // namespace korvane::lab
