// korvane-leaderboard: the leaderboard service. See server/service.h for the API,
// server/listener.h for how connections are taken and bounded, and
// docs/leaderboard_service.md for running it.
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "server/listener.h"
#include "server/options.h"
#include "server/redis_store.h"
#include "server/run_ranker.h"
#include "server/service.h"
#include "server/stop_signals.h"

namespace {

using namespace korvane::leaderboard;

// Every connection is a descriptor, and so is each of the store's: room for all of them.
void RaiseFileLimit(ListenerLimits& limits) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  ::getrlimit(RLIMIT_NOFILE, &files);
  constexpr rlim_t kForTheStore = 256;
  if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < limits.maxConnections + kForTheStore) {
    limits.maxConnections = files.rlim_cur > 2 * kForTheStore ? files.rlim_cur - kForTheStore : kForTheStore;
    std::fprintf(stderr, "korvane-leaderboard: warning: the file limit allows %zu connections\n",
                 limits.maxConnections);
  }
}

// korvane-verify beside this program, with `workers` verifiers on the same store; it ends with
// the service, however the service ends. The pid, or -1 with the reason printed.
pid_t StartVerifiers(const Options& o) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string program = (self.parent_path() / "korvane-verify").string();
  if (ec || ::access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "korvane-leaderboard: korvane-verify is not beside korvane-leaderboard (--verifiers 0 starts none)\n");
    return -1;
  }
  const std::string workers = std::to_string(o.verifiers);
  const char* argv[] = {program.c_str(), "--db", o.dbText.c_str(), "--workers", workers.c_str(), nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) {
    if (pid < 0) std::perror("korvane-leaderboard: cannot start korvane-verify");
    return pid;
  }
  // The child: only async-signal-safe calls until exec. The thread that forks (the main thread,
  // or the one that starts the verifiers again) lives as long as the service, so the death
  // signal comes when the service goes.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(1);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  ::execv(argv[0], const_cast<char* const*>(argv));
  ::_exit(127);
}

// The verifiers beside the service for as long as it runs: started again a second after they
// stop (a crash, an operator's kill), so that runs never wait for a verifier that is gone.
class Verifiers {
 public:
  explicit Verifiers(const Options& o) : options_(o), pid_(StartVerifiers(o)) {
    if (pid_ > 0) thread_ = std::thread([this] { Watch(); });
  }
  ~Verifiers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  Verifiers(const Verifiers&) = delete;
  Verifiers& operator=(const Verifiers&) = delete;
  bool started() const { return pid_ > 0; }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (pid_ > 0) {
      const pid_t pid = pid_;
      lock.unlock();
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      lock.lock();
      if (stopping_) return;
      std::fprintf(stderr, "korvane-leaderboard: korvane-verify stopped (%s %d); starting it again\n",
                   WIFEXITED(status) ? "exit status" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      if (wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) return;
      pid_ = StartVerifiers(options_);  // from this thread, which lives as long as the service
    }
  }

  const Options& options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  pid_t pid_;
  std::thread thread_;
};

int Serve(const Options& o) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server
  // A file size limit (ulimit -f) must fail a write, which the store reports, not end the server.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGINT and SIGTERM stop the server from a thread of its own (Stop is no signal handler's
  // work), so every thread, the store's included, must start with them blocked.
  const sigset_t stopSignals = BlockStopSignals();
  // The certificate first: a bad one is a bad value of the command line, like the others.
  TlsContext tls;
  if (!o.cert.empty()) {
    std::string error;
    tls = LoadTlsContext(o.cert, o.key, error);
    if (!tls) {
      std::fprintf(stderr, "korvane-leaderboard: %s\n", error.c_str());
      return 2;
    }
  }
  std::unique_ptr<Store> store;
  try {
    store = OpenStore(o.db);
  } catch (const StoreInUse& e) {
    std::fprintf(stderr, "korvane-leaderboard: cannot open the store: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-leaderboard: cannot open the store: %s\n", e.what());
    return 1;
  }
  if (auto* redis = dynamic_cast<RedisStore*>(store.get()); redis && !redis->AppendOnly())
    std::fprintf(stderr, "korvane-leaderboard: warning: Redis runs without appendonly; "
                         "acknowledged scores can be lost if it stops\n");

  std::unique_ptr<VerifyQueue> runs;
  try {
    runs = OpenVerifyQueue(o.db);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-leaderboard: cannot open the queue of runs: %s\n", e.what());
    return 1;
  }
  RunRanker ranker(*store, *runs);

  ListenerLimits limits;
  limits.head.maxBodyBytes = kMaxBodyBytes;
  limits.head.maxRunBodyBytes = kMaxRunBodyBytes;
  Routes routes;
  Service service(*store, *runs, o.rate);
  service.Install(routes);
  // Only for the Keep-Alive header cpp-httplib writes: the listener keeps connections open.
  routes.set_keep_alive_timeout(limits.idleTimeout.count() / 1000);
  routes.set_keep_alive_max_count(100000);
  limits.maxConnections = o.maxConnections;
  limits.maxPerAddress = o.maxPerAddress;
  RaiseFileLimit(limits);
  std::unique_ptr<Listener> listener;
  try {
    listener = std::make_unique<Listener>(routes, o.bind, o.port, limits, tls.get());
  } catch (const ListenError& e) {
    std::fprintf(stderr, "korvane-leaderboard: %s\n", e.what());
    return e.portInUse ? 2 : 1;
  }

  std::optional<Verifiers> verifiers;
  if (o.verifiers > 0 && !verifiers.emplace(o).started()) return 1;

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    listener->Stop();
  });

  std::printf("korvane-leaderboard: listening on %s://%s:%d\n", tls ? "https" : "http", o.bind.c_str(),
              listener->port());
  std::fflush(stdout);
  listener->Run();
  pthread_kill(stopper.native_handle(), SIGTERM);  // in case it stopped by itself
  stopper.join();
  verifiers.reset();
  std::printf("korvane-leaderboard: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  OptionsResult r = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!r.error.empty()) {
    std::fprintf(stderr, "korvane-leaderboard: %s\n%s", r.error.c_str(), OptionsUsage());
    return 2;
  }
  if (r.options.help) {
    std::fputs(OptionsUsage(), stdout);
    return 0;
  }
  return Serve(r.options);
}
