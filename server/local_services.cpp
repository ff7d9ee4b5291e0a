/*
 * Runs real servers as child processes on the loopback and takes them down again with the objects
 * that own them. One wrapper does the spawning, the reading of output through a pipe, the killing
 * and the reaping, and the service, the single Redis and the cluster are built on it. The service
 * reports its own port in its output, while a Redis gets a port chosen beforehand and is polled
 * with PING until it answers. The cluster starts its nodes first, then has redis-cli join them,
 * and is usable once the replicas are in sync. A start that fails throws std::runtime_error, and
 * the members already built clean up after themselves.
 */
#include "server/local_services.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace korvane::leaderboard {
namespace {

// Binds 127.0.0.1:`port` (0: any) for a moment; the port bound, or 0 when it was taken.
int BindFor(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof(addr);
  int bound = 0;
  // With port 0 the kernel picks the port, and getsockname reads it back into addr. If any step
  // fails, bound stays 0.
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    bound = ntohs(addr.sin_port);
  if (s >= 0) ::close(s);
  return bound;
}

// A port that was free a moment ago; redis-server cannot pick its own. A cluster node also
// listens 10000 above it for its bus, so that one must be free as well, and at most 65535.
int FreePort(bool withBus) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int port = BindFor(0);
    // Port 0 asks for any port, so a failure here is not a port clash and another try would not
    // help.
    if (port == 0) break;
    // The range check must come first: for port 55536 the bus port would be 65536, which the
    // uint16_t cast in BindFor turns into 0, "any port", and that would succeed. 55535 is the
    // highest port that passes.
    if (!withBus || (port + 10000 <= 65535 && BindFor(port + 10000) != 0)) return port;
  }
  throw std::runtime_error("no free port");
}

// The first line of Redis's reply to one command, or "" when there is none.
std::string RedisReplyLine(int port, const std::vector<std::string>& args) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string line;
  if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    // The command goes out as an array of strings with their byte lengths, so an argument may hold
    // spaces: {"PING"} becomes "*1\r\n$4\r\nPING\r\n".
    std::string command = "*" + std::to_string(args.size()) + "\r\n";
    for (const std::string& a : args) command += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
    if (::write(s, command.data(), command.size()) == static_cast<ssize_t>(command.size())) {
      // Reading stops at the first newline and the rest of the reply is dropped with the
      // connection. "+PONG\r\n" is returned as "+PONG"; for a bulk string only its length line
      // comes back.
      char c = 0;
      while (::read(s, &c, 1) == 1 && c != '\n') line += c;
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
  }
  if (s >= 0) ::close(s);
  return line;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-leaderboard-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, hence the writable string that is copied to
  // path_ afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool mergeStderr) {
  int pipeFds[2];
  // O_CLOEXEC keeps the pipe out of every other child spawned later; a stray copy of the write end
  // there would hold back the end of output. The dup2 copies below do not carry the flag, so this
  // child keeps its standard output.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (mergeStderr) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The name is looked up in PATH. The parent's write end is closed next whatever the result,
  // since ReadLine could never see the end of output while it stayed open.
  const int rc = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  out_ = pipeFds[0];
  // The destructor does not run when the constructor throws, so the read end is closed here.
  if (rc != 0) {
    ::close(out_);
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

ChildProcess::~ChildProcess() {
  // The kill comes before the wait, which would otherwise last as long as the child does; the wait
  // leaves no zombie.
  if (!reaped_) {
    Signal(SIGKILL);
    Wait();
  }
  ::close(out_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Text already buffered is served before the clock is looked at, so a complete line is
    // returned even with a timeout of zero.
    if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    // Worked out anew in each round, so output arriving in pieces without a newline does not
    // extend the timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    const ssize_t n = ::read(out_, chunk, sizeof(chunk));
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void ChildProcess::Signal(int signal) {
  // Once reaped, the pid may belong to another process.
  if (!reaped_) ::kill(pid_, signal);
}

bool ChildProcess::Exited() { return Reap(WNOHANG); }

int ChildProcess::Wait() {
  Reap(0);
  return status_;
}

bool ChildProcess::Reap(int options) {
  if (reaped_) return true;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
  }
  if (done == 0) return false;  // still running (WNOHANG)
  reaped_ = true;  // or it cannot be waited for: never signalled again
  // An exit with 3 gives 3; a death by SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

LeaderboardProcess::LeaderboardProcess(const std::string& db, const std::vector<std::string>& extraArgs)
    : process_(
          [&] {
            std::vector<std::string> argv{KORVANE_LEADERBOARD_BINARY, "--port", "0", "--db", db};
            argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
            return argv;
          }(),
          false) {
  const std::string marker = "listening on ";
  // If the check below throws, process_ is already built, so its destructor kills the child.
  std::optional<std::string> line = process_.ReadLine(std::chrono::seconds(10));
  if (!line || line->find(marker) == std::string::npos)
    throw std::runtime_error("korvane-leaderboard did not start");
  port_ = std::atoi(line->c_str() + line->rfind(':') + 1);
}

RedisProcess::RedisProcess(bool fsyncEverySecond, std::vector<std::string> extraArgs)
    : fsyncEverySecond_(fsyncEverySecond), extraArgs_(std::move(extraArgs)) {
  Start();
}

// The server has to be gone before dir_, which holds its files, is removed.
RedisProcess::~RedisProcess() { Kill(); }

bool RedisProcess::Installed() {
  try {
    // A missing program shows either as a throw from the constructor or as a nonzero exit status;
    // both count as not installed.
    ChildProcess probe({"redis-server", "--version"}, true);
    return probe.Wait() == 0;
  } catch (const std::runtime_error&) {
    return false;
  }
}

void RedisProcess::Start() {
  const bool cluster = std::find(extraArgs_.begin(), extraArgs_.end(), "--cluster-enabled") != extraArgs_.end();
  // A port can be taken between FreePort and redis-server's bind: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The first attempt of a restart keeps port_, so url() stays valid; a new port is picked only
    // after a failed attempt.
    if (port_ == 0 || attempt > 0) port_ = FreePort(cluster);
    // The empty --save turns snapshots off, so a restart recovers from the append-only file in
    // dir_. Without daemonizing, the spawned pid is the server itself, which Kill and Exited
    // depend on.
    std::vector<std::string> argv{"redis-server", "--port", std::to_string(port_), "--bind",
                                  "127.0.0.1", "--dir", dir_.path().string(), "--appendonly",
                                  "yes", "--appendfsync", fsyncEverySecond_ ? "everysec" : "always", "--save", "",
                                  "--daemonize", "no", "--loglevel", "warning"};
    argv.insert(argv.end(), extraArgs_.begin(), extraArgs_.end());
    process_.emplace(argv, true);
    // Until it answers, or has ended (its port was taken after all): then the next port at once.
    for (int i = 0; i < 500 && !process_->Exited(); ++i) {
      // While Redis is still loading its file it answers PING with an error, so a restart returns
      // only once the data is back. 500 rounds of 10 ms give each attempt at least 5 s.
      if (RedisReplyLine(port_, {"PING"}) == "+PONG") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    process_.reset();
  }
  throw std::runtime_error("redis-server did not start");
}

// Destroying the child kills and reaps it. port_ and dir_ stay for the next Start, and pid() gives
// -1 meanwhile.
void RedisProcess::Kill() { process_.reset(); }

std::string RedisProcess::Command(const std::vector<std::string>& args) const { return RedisReplyLine(port_, args); }

}  // namespace korvane::leaderboard

namespace korvane::leaderboard {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A final newline adds no empty line, but one in the middle is kept: "a\n\nb\n" gives "a", ""
    // and "b".
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

RedisCluster::RedisCluster() {
  // Each node answers before the next picks its ports, so those are seen as taken. The relative
  // nodes.conf lands in each node's own directory.
  for (int i = 0; i < 6; ++i)
    nodes_.push_back(std::make_unique<RedisProcess>(
        true, std::vector<std::string>{"--cluster-enabled", "yes", "--cluster-node-timeout", "1000",
                                       "--cluster-config-file", "nodes.conf",
                                       // A replica's first copy at once, not after the 5 s
                                       // Redis waits by default for more replicas to share it.
                                       "--repl-diskless-sync-delay", "0"}));
  std::vector<std::string> create{"redis-cli", "--cluster", "create"};
  for (int port : ports()) create.push_back("127.0.0.1:" + std::to_string(port));
  // One replica per master splits the six nodes into three and three; --cluster-yes answers the
  // prompt that would otherwise wait for input.
  for (const char* a : {"--cluster-replicas", "1", "--cluster-yes"}) create.push_back(a);
  ChildProcess creating(create, true);
  // redis-cli waits for the nodes to agree; its output is drained so that it never blocks.
  while (creating.ReadLine(std::chrono::seconds(60))) {
  }
  if (creating.Wait() != 0) throw std::runtime_error("redis-cli --cluster create failed");
  // redis-cli can finish before the replicas have made their first copy.
  WaitReady(std::chrono::seconds(60));
}

std::vector<int> RedisCluster::ports() const {
  std::vector<int> ports;
  // Killed nodes are still listed, as their ports outlive them.
  for (const auto& node : nodes_) ports.push_back(node->port());
  return ports;
}

std::vector<pid_t> RedisCluster::pids() const {
  std::vector<pid_t> pids;
  for (const auto& node : nodes_) pids.push_back(node->pid());
  return pids;
}

std::string RedisCluster::url() const {
  std::string url = "redis-cluster://";
  for (int port : ports()) url += (url.back() == '/' ? "" : ",") + std::string("127.0.0.1:") + std::to_string(port);
  return url;
}

std::string RedisCluster::Cli(int port, const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"redis-cli", "-h", "127.0.0.1", "-p", std::to_string(port)};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess cli(argv, true);
  std::string out;
  while (std::optional<std::string> line = cli.ReadLine(std::chrono::seconds(10))) out += *line + "\n";
  cli.Wait();
  return out;
}

// CLUSTER NODES: "id host:port@bus flags master ping pong epoch state slot-ranges…".
int RedisCluster::MasterOf(int slot) const {
  for (const auto& node : nodes_) {
    if (node->pid() < 0) continue;
    for (const std::string& line : Lines(Cli(node->port(), {"CLUSTER", "NODES"}))) {
      std::vector<std::string> fields;
      for (size_t start = 0; start < line.size();) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
      }
      // Eight fixed fields precede the slots, so a master with fewer than nine serves none. The
      // search for "fail" also drops a node that is merely suspected, flagged "fail?".
      if (fields.size() < 9 || fields[2].find("master") == std::string::npos || fields[2].find("fail") != std::string::npos)
        continue;
      for (size_t f = 8; f < fields.size(); ++f) {
        const int first = std::atoi(fields[f].c_str());
        const size_t dash = fields[f].find('-');
        const int last = dash == std::string::npos ? first : std::atoi(fields[f].c_str() + dash + 1);
        if (fields[f][0] != '[' && slot >= first && slot <= last)
          return std::atoi(fields[1].c_str() + fields[1].find(':') + 1);
      }
    }
    // Only the first live node is asked, and the answer is its view of the cluster.
    return 0;
  }
  return 0;
}

void RedisCluster::Kill(int port) {
  // The node stays in nodes_ with pid() at -1, by which MasterOf and WaitReady skip it.
  for (auto& node : nodes_)
    if (node->port() == port) node->Kill();
}

void RedisCluster::WaitReady(std::chrono::seconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    bool ready = true;
    int replicas = 0;
    for (const auto& node : nodes_) {
      if (node->pid() < 0) continue;
      ready = ready && Cli(node->port(), {"CLUSTER", "INFO"}).find("cluster_state:ok") != std::string::npos;
      const std::string replication = Cli(node->port(), {"INFO", "replication"});
      // Redis reports a replica's role as "slave"; its link is up only after the first copy from
      // its master is done.
      if (replication.find("role:slave") != std::string::npos &&
          replication.find("master_link_status:up") != std::string::npos)
        ++replicas;
    }
    if (ready && replicas == 3) return;
    // Checked after a full round, so the nodes are asked at least once whatever the timeout.
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the Redis Cluster did not come up");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool RedisCluster::Installed() {
  if (!RedisProcess::Installed()) return false;
  try {
    ChildProcess probe({"redis-cli", "--version"}, true);
    return probe.Wait() == 0;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace korvane::leaderboard
