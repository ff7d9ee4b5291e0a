// The leaderboard service under load: the release korvane-leaderboard on this machine, 8 client
// connections with keep-alive, each waiting for its answer, SQLite and Redis side by side. SQLite and "Redis" fsync
// every acknowledged write; "Redis/s" is Redis's usual appendfsync everysec, which a killed
// process survives but a power cut may not (the last second). For 1, 10 and 100 boards and for one board of 10^6 players it measures acknowledged
// submissions per second with their p50/p99 latency, then top-50 reads per second.
// Goals: >= 20,000 submissions/s with p99 <= 10 ms on SQLite, >= 50,000/s on Redis.
//   build/bench/bench_leaderboard_load [SECONDS per phase, 2 unless given [CONNECTIONS, 8
//                                       [sqlite|redis|redis/s: one store only, or cluster]]]
// Its verification mode uploads real challenge runs at a rate to the service with 1, 2 and 4
// verifiers and measures verified runs a second and the delay from upload to verdict:
//   build/bench/bench_leaderboard_load verify [SECONDS of uploads, 10 [UPLOADS a second, 4]]
// "cluster" measures a Redis Cluster of three masters and three replicas on this machine with
// 1, 2 and 3 services over it, the connections spread over them.
// KORVANE_BENCH_SERVICE_CPUS and KORVANE_BENCH_REDIS_CPUS ("4-7", "3,5") pin the service and
// redis-server to cores of their own; pin the benchmark itself with taskset.
#include <hiredis/hiredis.h>
#include <sched.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/client.h"
#include "server/local_services.h"
#include "server/redis_cluster.h"
#include "server/store.h"
#include "server/token.h"

namespace {

using namespace korvane::leaderboard;
using Clock = std::chrono::steady_clock;

int clientConnections = 8;  // the second argument changes it
constexpr int kPlayersPerThread = 64;

// Pins every thread of process `pid` to the cores the environment variable names, if it does.
void Pin(pid_t pid, const char* variable) {
  const char* list = std::getenv(variable);
  if (!list || pid <= 0) return;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (const char* p = list; *p;) {
    char* end = nullptr;
    const long first = std::strtol(p, &end, 10);
    long last = first;
    if (*end == '-') last = std::strtol(end + 1, &end, 10);
    for (long c = first; c <= last && c < CPU_SETSIZE; ++c) CPU_SET(static_cast<int>(c), &cores);
    p = *end == ',' ? end + 1 : end;
    if (end == p && *p) break;
  }
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored))
    sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof(cores), &cores);
}

struct Figures {
  double perSecond = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  long failures = 0;
};

// One keep-alive connection of the load: raw HTTP/1.1 over a socket, one request in flight.
// The client is as lean as redis-benchmark's, so that the figures measure the service.
struct LoadConnection {
  int fd = -1;
  uint64_t sent = 0;  // requests sent so far: the next one's number
  Clock::time_point since;
  std::string in;
};

// The status of the whole answer at the start of `in` and its length, or 0 while it is not
// whole. Every answer of the service has a Content-Length.
std::pair<int, size_t> WholeAnswer(const std::string& in) {
  const size_t headEnd = in.find("\r\n\r\n");
  if (headEnd == std::string::npos) return {0, 0};
  const int status = in.size() > 12 ? std::atoi(in.c_str() + 9) : -1;
  const size_t field = in.find("Content-Length: ");
  const size_t body = field < headEnd ? std::strtoul(in.c_str() + field + 16, nullptr, 10) : 0;
  if (in.size() < headEnd + 4 + body) return {0, 0};
  return {status, headEnd + 4 + body};
}

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    std::perror("bench_leaderboard_load: connect");
    std::exit(1);
  }
  return fd;
}

// `clientConnections` connections, spread over the services, driven from one thread and one epoll
// as redis-benchmark drives its clients: each sends its next request once its answer is whole.
// `request(connection, number, random)` is the request's bytes; an answer of 200 counts.
template <typename Request>
Figures Load(const std::vector<int>& ports, double seconds, Request request) {
  std::vector<LoadConnection> connections(static_cast<size_t>(clientConnections));
  std::vector<std::mt19937_64> randoms;
  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<float> latencies;
  latencies.reserve(1 << 22);
  Figures f;
  const auto send = [&](int k) {
    LoadConnection& c = connections[static_cast<size_t>(k)];
    const std::string bytes = request(k, c.sent++, randoms[static_cast<size_t>(k)]);
    c.since = Clock::now();
    if (::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
      std::perror("bench_leaderboard_load: send");
      std::exit(1);
    }
  };
  for (int k = 0; k < clientConnections; ++k) {
    connections[static_cast<size_t>(k)].fd = ConnectTo(ports[static_cast<size_t>(k) % ports.size()]);
    randoms.emplace_back(static_cast<uint64_t>(k) * 7919 + 1);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = static_cast<uint32_t>(k);
    ::epoll_ctl(poller, EPOLL_CTL_ADD, connections[static_cast<size_t>(k)].fd, &e);
  }
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int k = 0; k < clientConnections; ++k) send(k);
  std::vector<epoll_event> ready(static_cast<size_t>(clientConnections));
  int inFlight = clientConnections;
  char chunk[16384];
  while (inFlight > 0) {
    const int n = ::epoll_wait(poller, ready.data(), clientConnections, 1000);
    if (n == 0) {
      std::fprintf(stderr, "bench_leaderboard_load: no answer for a second\n");
      std::exit(1);
    }
    for (int r = 0; r < n; ++r) {
      const int k = static_cast<int>(ready[static_cast<size_t>(r)].data.u32);
      LoadConnection& c = connections[static_cast<size_t>(k)];
      const ssize_t got = ::recv(c.fd, chunk, sizeof(chunk), 0);
      if (got <= 0) {
        std::fprintf(stderr, "bench_leaderboard_load: the service closed a connection\n");
        std::exit(1);
      }
      c.in.append(chunk, static_cast<size_t>(got));
      const auto [status, length] = WholeAnswer(c.in);
      if (length == 0) continue;
      const auto now = Clock::now();
      c.in.erase(0, length);
      if (status == 200) latencies.push_back(std::chrono::duration<float, std::milli>(now - c.since).count());
      else ++f.failures;
      if (now < end) send(k);
      else --inFlight;
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  for (LoadConnection& c : connections) ::close(c.fd);
  ::close(poller);
  std::sort(latencies.begin(), latencies.end());
  f.perSecond = static_cast<double>(latencies.size()) / elapsed;
  if (!latencies.empty()) {
    f.p50Ms = latencies[latencies.size() / 2];
    f.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  }
  return f;
}

std::string Get(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Fills a board with `count` players and bests straight into the store, as many runs would have
// left it; through HTTP this alone would take longer than the whole benchmark.
// `redisPort`: the Redis server (or the cluster's master) that holds the board's keys.
void Preload(const std::string& db, int redisPort, const std::string& board, int count) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<uint64_t> score(0, 999999);
  const auto id = [](int i) {
    char text[33];
    std::snprintf(text, sizeof(text), "%032x", i);
    return std::string(text);
  };
  if (db.starts_with("sqlite:")) {
    OpenStore(*[&] {
      std::string error;
      return ParseStoreAddress(db, error);
    }());  // makes the schema
    sqlite3* s = nullptr;
    sqlite3_open(db.substr(7).c_str(), &s);
    sqlite3_exec(s, "PRAGMA journal_mode = WAL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* player = nullptr;
    sqlite3_stmt* best = nullptr;
    sqlite3_prepare_v2(s, "INSERT INTO players (id, name, token_hash) VALUES (?1, ?2, ?3)", -1, &player, nullptr);
    sqlite3_prepare_v2(s, "INSERT INTO scores (board, player_id, best) VALUES (?1, ?2, ?3)", -1, &best, nullptr);
    for (int i = 0; i < count; ++i) {
      const std::string pid = id(i);
      const std::string name = "bot " + std::to_string(i);
      const TokenHash hash = HashToken(pid);
      sqlite3_bind_text(player, 1, pid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(player, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(player, 3, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
      sqlite3_step(player);
      sqlite3_reset(player);
      sqlite3_bind_text(best, 1, board.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(best, 2, pid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(best, 3, static_cast<sqlite3_int64>(score(random)));
      sqlite3_step(best);
      sqlite3_reset(best);
    }
    sqlite3_finalize(player);
    sqlite3_finalize(best);
    sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    return;
  }
  redisContext* c = redisConnect("127.0.0.1", redisPort);
  const std::string bestKey = "korvane:board:{" + board + "}:best";
  const std::string namesKey = "korvane:board:{" + board + "}:names";
  constexpr int kBatch = 1000;
  for (int i = 0; i < count; i += kBatch) {
    const int n = std::min(kBatch, count - i);
    for (int k = 0; k < n; ++k) {
      const std::string pid = id(i + k);
      const std::string s = std::to_string(score(random));
      const std::string name = "bot " + std::to_string(i + k);
      redisAppendCommand(c, "ZADD %b %b %b", bestKey.data(), bestKey.size(), s.data(), s.size(), pid.data(), pid.size());
      redisAppendCommand(c, "HSET %b %b %b", namesKey.data(), namesKey.size(), pid.data(), pid.size(), name.data(),
                         name.size());
    }
    for (int k = 0; k < 2 * n; ++k) {
      void* reply = nullptr;
      if (redisGetReply(c, &reply) == REDIS_OK) freeReplyObject(reply);
    }
  }
  redisFree(c);
}

void Scenario(const char* storeName, const std::string& db, int redisPort, int boards, int preloaded, double seconds,
              int instances = 1, bool preload = true) {
  if (preloaded > 0 && preload) Preload(db, redisPort, "board0", preloaded);
  std::vector<std::unique_ptr<LeaderboardProcess>> servers;
  std::vector<int> ports;
  for (int i = 0; i < instances; ++i) {
    servers.push_back(std::make_unique<LeaderboardProcess>(db, std::vector<std::string>{"--rate", "1000000"}));
    Pin(servers.back()->process().pid(), "KORVANE_BENCH_SERVICE_CPUS");
    ports.push_back(servers.back()->port());
  }
  LeaderboardProcess& server = *servers.front();
  // Players spread over the boards; each connection posts for its own players in turn.
  std::vector<std::vector<std::string>> tokens(clientConnections);
  {
    Client c("127.0.0.1", server.port());
    for (int t = 0; t < clientConnections; ++t)
      for (int p = 0; p < kPlayersPerThread; ++p) tokens[t].push_back(c.SignIn("load " + std::to_string(p)).body["token"]);
  }
  std::vector<std::string> boardNames;
  for (int b = 0; b < boards; ++b) boardNames.push_back("board" + std::to_string(b));

  std::uniform_int_distribution<uint64_t> score(0, 999999);
  Figures submit = Load(ports, seconds, [&](int t, uint64_t i, std::mt19937_64& random) {
    const std::string& board = boardNames[(i + static_cast<uint64_t>(t)) % boardNames.size()];
    const std::string body = "{\"score\":" + std::to_string(score(random)) + ",\"context\":0}";
    return "POST /v1/leaderboards/" + board + "/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           tokens[static_cast<size_t>(t)][i % kPlayersPerThread] +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  });
  Figures top = Load(ports, seconds, [&](int t, uint64_t i, std::mt19937_64&) {
    return Get("/v1/leaderboards/" + boardNames[(i + static_cast<uint64_t>(t)) % boardNames.size()] + "/top?limit=50");
  });
  const int players = preloaded + clientConnections * kPlayersPerThread;
  std::printf("| %-7s | %6d | %9d | %13.0f | %7.2f | %7.2f | %14.0f | %8ld |\n", storeName, boards, players,
              submit.perSecond, submit.p50Ms, submit.p99Ms, top.perSecond, submit.failures + top.failures);
  std::fflush(stdout);
}

// One bot run of today's challenge at a window size, recorded by the game; its score.
std::pair<std::string, uint64_t> RecordRun(const std::string& size) {
  TempDir dir;
  const std::string replay = (dir.path() / "run.krec").string(), report = (dir.path() / "r.json").string();
  ChildProcess game({KORVANE_GAME_BINARY, "--headless", "--bot", "--daily", "--size", size, "--record", replay, "--report",
                     report, "--data-dir", (dir.path() / "data").string()},
                    true);
  while (game.ReadLine(std::chrono::seconds(300))) {
  }
  game.Wait();
  std::ifstream in(replay, std::ios::binary), figures(report);
  const nlohmann::json r = nlohmann::json::parse(figures, nullptr, false);
  return {std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
          r.is_object() ? r.value("score", uint64_t{0}) : 0};
}

// The CPU time of the game playing a replay as a verifier does (user and system), seconds.
double VerificationCpu(const std::string& replay) {
  TempDir dir;
  const std::string file = (dir.path() / "run.krec").string();
  std::ofstream(file, std::ios::binary) << replay;
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  ChildProcess game({KORVANE_GAME_BINARY, "--headless", "--replay", file, "--report", (dir.path() / "r.json").string()},
                    true);
  while (game.ReadLine(std::chrono::seconds(300))) {
  }
  game.Wait();
  getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

int Verification(double seconds, double rate) {
  // Four players, each with the same bot's run at a window size of its own: one field, four
  // runs (one run is one player's).
  const char* sizes[] = {"540x960", "720x1280", "1080x1920", "1440x2560"};
  std::vector<std::pair<std::string, uint64_t>> runs;
  for (const char* size : sizes) runs.push_back(RecordRun(size));
  std::vector<double> cpu;
  for (int i = 0; i < 5; ++i) cpu.push_back(VerificationCpu(runs[0].first));
  std::sort(cpu.begin(), cpu.end());
  std::printf("the game plays one run's replay (score %llu, %zu bytes) in %.2f s of CPU (median of 5; %.2f to %.2f)\n\n",
              static_cast<unsigned long long>(runs[0].second), runs[0].first.size(), cpu[2], cpu[0], cpu[4]);
  std::printf("%.0f s of uploads at %.1f a second; the delay is from the upload to its verdict, polled every 10 ms\n\n",
              seconds, rate);
  std::printf("| verifiers | uploads | verified | refused | verified runs/s | delay p50 s | delay p99 s |\n");
  std::printf("|-----------|---------|----------|---------|-----------------|-------------|-------------|\n");
  for (int verifiers : {1, 2, 4}) {
    TempDir dir;
    LeaderboardProcess server("sqlite:" + (dir.path() / "lb.db").string(),
                              {"--rate", "1000000", "--verifiers", std::to_string(verifiers)});
    Client client("127.0.0.1", server.port());
    std::vector<std::string> tokens;
    for (size_t p = 0; p < runs.size(); ++p) tokens.push_back(client.SignIn("verify " + std::to_string(p)).body["token"]);
    const std::string board = "daily-" + [] {
      const std::time_t now = std::time(nullptr);
      char text[16];
      std::strftime(text, sizeof(text), "%Y-%m-%d", std::gmtime(&now));
      return std::string(text);
    }();
    struct Upload {
      std::string id;
      Clock::time_point sent;
      double delay = -1;
      bool verified = false;
    };
    std::vector<Upload> uploads;
    const auto start = Clock::now();
    const int count = static_cast<int>(seconds * rate);
    Clock::time_point lastVerdict = start;
    for (int i = 0; i < count || std::any_of(uploads.begin(), uploads.end(), [](const Upload& u) { return u.delay < 0; });) {
      const auto now = Clock::now();
      if (i < count && now >= start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate))) {
        const auto& [replay, score] = runs[static_cast<size_t>(i) % runs.size()];
        Reply r = client.Post("/v1/leaderboards/" + board + "/runs?score=" + std::to_string(score), replay,
                              {{"Authorization", "Bearer " + tokens[static_cast<size_t>(i) % runs.size()]},
                               {"Content-Type", "application/x-korvane-replay"}});
        if (r.status == 202) uploads.push_back({r.body["run_id"], now});
        ++i;
        continue;
      }
      for (Upload& u : uploads) {
        if (u.delay >= 0) continue;
        const std::string status = client.Get("/v1/runs/" + u.id).body.value("status", "");
        if (status == "pending") continue;
        lastVerdict = Clock::now();
        u.delay = std::chrono::duration<double>(lastVerdict - u.sent).count();
        u.verified = status == "verified";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<double> delays;
    long verified = 0;
    for (const Upload& u : uploads) {
      delays.push_back(u.delay);
      verified += u.verified;
    }
    std::sort(delays.begin(), delays.end());
    const double span = std::chrono::duration<double>(lastVerdict - start).count();
    std::printf("| %9d | %7zu | %8ld | %7ld | %15.2f | %11.2f | %11.2f |\n", verifiers, uploads.size(), verified,
                static_cast<long>(uploads.size()) - verified, static_cast<double>(verified) / span,
                delays.empty() ? 0 : delays[delays.size() / 2],
                delays.empty() ? 0 : delays[std::min(delays.size() - 1, delays.size() * 99 / 100)]);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "verify") {
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    const double rate = argc > 3 ? std::atof(argv[3]) : 4.0;
    if (!(seconds > 0) || !(rate > 0) || rate > 1000) {
      std::fprintf(stderr, "usage: bench_leaderboard_load verify [SECONDS of uploads [UPLOADS a second, up to 1000]]\n");
      return 2;
    }
    return Verification(seconds, rate);
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (argc > 2) clientConnections = std::atoi(argv[2]);
  const std::string only = argc > 3 ? argv[3] : "";
  if (!(seconds > 0) || clientConnections < 1 || clientConnections > 60 || (only != "" && only != "sqlite" && only != "redis" && only != "redis/s" && only != "cluster")) {
    std::fprintf(stderr, "usage: bench_leaderboard_load [SECONDS per phase [CONNECTIONS, 1 to 60 [sqlite|redis|redis/s|cluster]]]\n");
    return 2;
  }
  std::printf("%d connections, keep-alive, %.1f s per phase; latencies of acknowledged submissions\n\n",
              clientConnections, seconds);
  std::printf("| store   | boards |   players | submissions/s | p50 ms  | p99 ms  | top-50 reads/s | failures |\n");
  std::printf("|---------|--------|-----------|---------------|---------|---------|----------------|----------|\n");
  {
    // The ceiling the HTTP round trip alone sets: the same clients on /v1/health, which reads
    // nothing but a pooled connection's "SELECT 1".
    TempDir dir;
    LeaderboardProcess server("sqlite:" + (dir.path() / "lb.db").string());
    Pin(server.process().pid(), "KORVANE_BENCH_SERVICE_CPUS");
    const std::string probe = Get("/v1/health");
    const Figures health = Load({server.port()}, seconds, [&](int, uint64_t, std::mt19937_64&) { return probe; });
    std::printf("| health  |        |           | %13.0f | %7.2f | %7.2f |                | %8ld |\n", health.perSecond,
                health.p50Ms, health.p99Ms, health.failures);
  }
  if (only == "cluster") {
    if (!RedisCluster::Installed()) {
      std::printf("\nredis-server or redis-cli is not installed: the cluster not measured\n");
      return 0;
    }
    // Three masters with a replica each; the same cluster for every row, 1 to 3 services over it.
    RedisCluster cluster;
    for (pid_t pid : cluster.pids()) Pin(pid, "KORVANE_BENCH_REDIS_CPUS");
    for (int preloaded : {0, 1000000})
      for (int boards : preloaded ? std::vector<int>{1} : std::vector<int>{1, 100})
        for (int instances = 1; instances <= 3; ++instances) {
          const std::string name = "Cl x" + std::to_string(instances);
          Scenario(name.c_str(), cluster.url(), cluster.MasterOf(KeySlot("korvane:board:{board0}:best")), boards,
                   preloaded, seconds, instances, instances == 1);
        }
    return 0;
  }
  const bool redisInstalled = only != "sqlite" && RedisProcess::Installed();
  for (int preloaded : {0, 1000000}) {
    for (int boards : preloaded ? std::vector<int>{1} : std::vector<int>{1, 10, 100}) {
      if (only == "" || only == "sqlite") {
        TempDir dir;
        Scenario("SQLite", "sqlite:" + (dir.path() / "lb.db").string(), 0, boards, preloaded, seconds);
      }
      for (bool everySecond : {false, true}) {
        if (!redisInstalled || (only == "redis/s" && !everySecond)) continue;
        RedisProcess redis(everySecond);
        Pin(redis.pid(), "KORVANE_BENCH_REDIS_CPUS");
        Scenario(everySecond ? "Redis/s" : "Redis", redis.url(), redis.port(), boards, preloaded, seconds);
      }
    }
  }
  if (!redisInstalled && only != "sqlite") std::printf("\nredis-server is not installed: Redis not measured\n");
  return 0;
}
