#pragma once
// Real processes for the tests and the load benchmark: the service itself and a redis-server,
// each on a free port of 127.0.0.1 with its files in a temporary directory, stopped (and the
// directory removed) when the object goes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::leaderboard {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A child process whose standard output (and error, if asked) the parent reads line by line.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, bool mergeStderr);
  ~ChildProcess();  // SIGKILL if still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output, or nothing once the timeout passes or the output ends.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  void Signal(int signal);
  pid_t pid() const { return pid_; }
  // The exit status as the shell gives it (128 + signal for a signal); waits.
  int Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool reaped_ = false;
  int status_ = 0;
};

// The service on a port it picks itself; throws std::runtime_error when it does not come up.
class LeaderboardProcess {
 public:
  explicit LeaderboardProcess(const std::string& db, const std::vector<std::string>& extraArgs = {});
  int port() const { return port_; }
  ChildProcess& process() { return process_; }

 private:
  ChildProcess process_;
  int port_ = 0;
};

// redis-server with appendonly on; Kill (SIGKILL) and Start again on the same port and files.
// Every write is fsynced before Redis answers unless `fsyncEverySecond`: then a write reaches
// the file before the answer (so a killed Redis loses nothing) but the disk up to a second later.
class RedisProcess {
 public:
  explicit RedisProcess(bool fsyncEverySecond = false);
  ~RedisProcess();
  void Start();
  void Kill();
  // The first line of the reply to one command ("+OK", "-ERR ..."), "" when none came.
  std::string Command(const std::vector<std::string>& args) const;
  int port() const { return port_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  static bool Installed();

 private:
  TempDir dir_;
  bool fsyncEverySecond_;
  int port_ = 0;
  std::optional<ChildProcess> process_;
};

}  // namespace korvane::leaderboard
