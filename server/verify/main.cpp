// korvane-verify: plays the challenge runs waiting in the leaderboard service's queue and reports
// each one accepted or refused. See server/verify/verifier.h and docs/leaderboard_service.md.
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/replay_file.h"
#include "platform/core/app_info.h"
#include "scene/main_scene.h"
#include "server/stop_signals.h"
#include "server/verify/verifier.h"

namespace {

using namespace korvane::leaderboard;
using namespace std::chrono_literals;

constexpr const char* kUsage =
    "usage: korvane-verify --db sqlite:PATH|redis://HOST:PORT|redis-cluster://HOST:PORT[,...]\n"
    "                      [--workers N] [--game FILE] [--cpu-seconds N] [--memory-mb N] [--lease-seconds N]\n";

struct VerifyOptions {
  StoreAddress db;
  int workers = 1;
  // Empty means the korvane binary in this executable's own folder.
  std::filesystem::path game;
  int cpuSeconds = 60;
  int memoryMb = 512;
  int leaseSeconds = 0;  // 0: the wall limit of the longest run and 20 s more
};

// True only when the whole text is one number in the range: "60s" stops at the s, and a number too
// big for int sets ec. An out-of-range number is still written to out, so callers must give up on
// false.
bool ParseCount(const std::string& text, int low, int high, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty() && out >= low && out <= high;
}

// The options, or a one-line error.
std::string Parse(const std::vector<std::string>& args, VerifyOptions& o) {
  bool hasDb = false;
  // Arguments go in pairs, name then value. The name is checked first, so an unknown last option
  // is reported as unknown and not as lacking a value. A repeated option overwrites the earlier
  // one.
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& a = args[i];
    if (a != "--db" && a != "--workers" && a != "--game" && a != "--cpu-seconds" && a != "--memory-mb" &&
        a != "--lease-seconds")
      return "unknown option '" + a + "'";
    if (i + 1 >= args.size()) return a + " needs a value";
    const std::string& v = args[i + 1];
    std::string error;
    if (a == "--db") {
      std::optional<StoreAddress> db = ParseStoreAddress(v, error);
      if (!db) return error;
      o.db = *db;
      hasDb = true;
    } else if (a == "--workers") {
      if (!ParseCount(v, 1, 64, o.workers)) return "--workers needs a number from 1 to 64, got '" + v + "'";
    } else if (a == "--cpu-seconds") {
      if (!ParseCount(v, 1, 3600, o.cpuSeconds)) return "--cpu-seconds needs seconds from 1 to 3600, got '" + v + "'";
    } else if (a == "--lease-seconds") {
      if (!ParseCount(v, 1, 86400, o.leaseSeconds)) return "--lease-seconds needs seconds from 1 to 86400, got '" + v + "'";
    } else if (a == "--memory-mb") {
      if (!ParseCount(v, 32, 65536, o.memoryMb)) return "--memory-mb needs MiB from 32 to 65536, got '" + v + "'";
    } else {
      if (v.empty()) return "--game needs a file";
      o.game = v;
    }
  }
  // Tested by flag, because a default StoreAddress already looks like a SQLite one with an empty
  // path.
  if (!hasDb) return "--db sqlite:PATH, redis://HOST:PORT or redis-cluster://HOST:PORT[,...] is needed";
  return "";
}

// One worker thread's loop: take a run, play it, report the verdict, until stopping is set. The
// queue and setup are shared by all workers; the lease on a run is what keeps two of them from
// deciding it.
void Work(VerifyQueue& queue, const VerifierSetup& setup, std::chrono::milliseconds lease, const std::string& name,
          const std::atomic<bool>& stopping) {
  // Due at once, so that leases which ran out before this start are given back on the first pass.
  auto nextReclaim = std::chrono::steady_clock::now();
  while (!stopping) {
    try {
      // At most about once a second per worker, not on each 20 ms poll. It comes before Take, so a
      // run given back can be taken in the same pass.
      if (std::chrono::steady_clock::now() >= nextReclaim) {
        queue.ReclaimExpired();
        nextReclaim = std::chrono::steady_clock::now() + 1s;
      }
      std::optional<LeasedRun> leased = queue.Take(name, lease);
      if (!leased) {
        std::this_thread::sleep_for(20ms);
        continue;
      }
      std::optional<Verdict> verdict = VerifyRun(leased->run, setup);
      // Nothing is reported, so the run stays leased until its lease runs out and is then given
      // back. While stopping this is expected, as the game was ended on purpose, and is not
      // logged.
      if (!verdict) {
        if (!stopping) std::fprintf(stderr, "korvane-verify: run %s left to another verifier\n", leased->run.runId.c_str());
        continue;
      }
      if (!queue.Report(*leased, *verdict)) continue;  // its lease ran out: another decides
      // As recorded: the queue refuses a run it has accepted for another player.
      if (verdict->accepted)
        std::fprintf(stderr, "korvane-verify: run %s accepted\n", leased->run.runId.c_str());
      else
        std::fprintf(stderr, "korvane-verify: run %s refused: %s\n", leased->run.runId.c_str(), verdict->reason.c_str());
    } catch (const std::exception& e) {
      // An exception leaving the thread would end the whole process. The pause keeps a storage
      // outage from becoming a busy loop; a run whose report failed waits for its lease to run
      // out.
      std::fprintf(stderr, "korvane-verify: storage: %s\n", e.what());
      std::this_thread::sleep_for(1s);
    }
  }
}

// Returns the exit status: 2 when the game cannot be run, 1 when its data or the queue cannot be
// opened, 0 after a stop signal.
int Verify(const VerifyOptions& o) {
  // Must come before the workers start: threads inherit the signal mask, and sigwait below needs
  // the signals blocked in all of them.
  const sigset_t stopSignals = BlockStopSignals();

  VerifierSetup setup;
  setup.game = o.game.empty() ? korvane::AppInfo::ExecutableDir() / "korvane" : o.game;
  if (::access(setup.game.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "korvane-verify: the game %s is not there (--game FILE names it)\n", setup.game.c_str());
    return 2;
  }
  // Computed once here; VerifyRun holds every replay's header to this digest and version.
  setup.dataDigest = korvane::DataDigest(korvane::DefaultDataDir());
  setup.version = korvane::AppInfo::Version();
  if (setup.dataDigest.empty()) {
    std::fprintf(stderr, "korvane-verify: cannot read the game's data in %s\n", korvane::DefaultDataDir().c_str());
    return 1;
  }
  // With the default 60 s, the longest wall limit is 2 * 60 + 10 = 130 s, and the default lease
  // 150 s.
  setup.maxCpuSeconds = o.cpuSeconds;
  // MiB to bytes, widened before the shift: 65536 << 20 would not fit in an int.
  setup.memoryBytes = static_cast<uint64_t>(o.memoryMb) << 20;
  std::atomic<bool> stopping{false};
  // Lets Play end a game under way. The pointer is to a local, which is sound because the workers
  // are joined before this function returns.
  setup.stopping = &stopping;

  std::unique_ptr<VerifyQueue> queue;
  try {
    queue = OpenVerifyQueue(o.db);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-verify: cannot open the queue of runs: %s\n", e.what());
    return 1;
  }
  std::vector<std::thread> workers;
  const std::string host = [] {
    // Zeroed and passed one byte short, so the name stays terminated even when it is cut.
    char name[256] = {};
    ::gethostname(name, sizeof(name) - 1);
    return std::string(name);
  }();
  // A run is another verifier's once its lease has passed: by default only after the longest
  // play the limits allow, so that a slow machine does not lose its runs to another.
  const std::chrono::milliseconds lease = o.leaseSeconds > 0 ? std::chrono::seconds(o.leaseSeconds)
                                                             : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                   WallLimit(setup.maxCpuSeconds) + 20s);
  for (int i = 0; i < o.workers; ++i) {
    // Host, process and index together tell apart workers of different machines and processes on
    // one store.
    const std::string name = host + ":" + std::to_string(::getpid()) + ":" + std::to_string(i);
    // The name is copied since it dies with this iteration; the rest is by reference and lives
    // until the joins.
    workers.emplace_back([&, name] { Work(*queue, setup, lease, name, stopping); });
  }
  std::fprintf(stderr, "korvane-verify: %d verifiers on %s\n", o.workers,
               o.db.kind == StoreAddress::Kind::Sqlite ? o.db.path.c_str() : "Redis");
  int signal = 0;
  sigwait(&stopSignals, &signal);
  // Set before joining, or the workers would never leave their loops. A game being played is
  // killed at its next 5 ms poll.
  stopping = true;
  for (std::thread& t : workers) t.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  VerifyOptions o;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help counts only as the sole argument; beside others, Parse refuses it as unknown.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::string error = Parse(args, o); !error.empty()) {
    std::fprintf(stderr, "korvane-verify: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  return Verify(o);
}
