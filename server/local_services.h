#pragma once
// Real processes for the tests and the load benchmark: the service itself and a redis-server,
// each on a free port of 127.0.0.1 with its files in a temporary directory, stopped (and the
// directory removed) when the object goes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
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
  // Whether it has ended (then reaped, its status kept for Wait); does not wait.
  bool Exited();

 private:
  // waitpid with `options`; whether the process has been reaped (its status is then kept).
  bool Reap(int options);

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
  explicit RedisProcess(bool fsyncEverySecond = false, std::vector<std::string> extraArgs = {});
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
  std::vector<std::string> extraArgs_;
  int port_ = 0;
  std::optional<ChildProcess> process_;
};

// A Redis Cluster on the loopback: three masters and a replica of each, every node a
// redis-server of its own (appendfsync everysec) with a short node timeout, so that a killed
// master's replica takes over within a few seconds.
class RedisCluster {
 public:
  RedisCluster();  // throws std::runtime_error when the cluster does not come up
  std::string url() const;  // redis-cluster://… naming every node
  // The port of the master that serves `slot` now, 0 when none does.
  int MasterOf(int slot) const;
  // SIGKILL of the node on that port; it stays down.
  void Kill(int port);
  // The reply to one command as redis-cli prints it (every line), "" when there is none.
  std::string Cli(int port, const std::vector<std::string>& args) const;
  std::vector<int> ports() const;
  std::vector<pid_t> pids() const;
  // redis-server and redis-cli, both.
  static bool Installed();

 private:
  // Waits until every live node says the cluster is ok and every master has its replica.
  void WaitReady(std::chrono::seconds timeout) const;
  std::vector<std::unique_ptr<RedisProcess>> nodes_;
};

}  // namespace korvane::leaderboard
