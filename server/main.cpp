// korvane-leaderboard: the leaderboard service. See server/service.h for the API and
// docs/leaderboard_service.md for running it.
#include <httplib.h>
#include <pthread.h>

#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "server/options.h"
#include "server/redis_store.h"
#include "server/service.h"

namespace {

using namespace korvane::leaderboard;

// Each keep-alive connection holds a worker for as long as it stays open.
constexpr size_t kWorkerThreads = 64;

// cpp-httplib listens with a backlog of 5, so a few dozen clients connecting at once lose SYNs
// and wait a second to retry; Linux takes a second listen() on the socket as a new backlog.
template <typename Base>
class Listener : public Base {
 public:
  using Base::Base;
  void WidenBacklog() { ::listen(this->svr_sock_, SOMAXCONN); }
};

int Serve(const Options& o) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server
  // SIGINT and SIGTERM stop the server from a thread of its own (stop() is no signal handler's
  // work), so every thread, the store's included, must start with them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // The certificate first: a bad one is a bad value of the command line, like the others.
  std::unique_ptr<httplib::Server> server;
  std::function<void()> widenBacklog;
  if (o.cert.empty()) {
    auto plain = std::make_unique<Listener<httplib::Server>>();
    widenBacklog = [s = plain.get()] { s->WidenBacklog(); };
    server = std::move(plain);
  } else {
    auto tls = std::make_unique<Listener<httplib::SSLServer>>(o.cert.c_str(), o.key.c_str());
    widenBacklog = [s = tls.get()] { s->WidenBacklog(); };
    server = std::move(tls);
    if (!server->is_valid()) {
      std::fprintf(stderr, "korvane-leaderboard: cannot load the certificate or key\n");
      return 2;
    }
  }
  std::unique_ptr<Store> store;
  try {
    store = OpenStore(o.db);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-leaderboard: cannot open the store: %s\n", e.what());
    return 1;
  }
  if (auto* redis = dynamic_cast<RedisStore*>(store.get()); redis && !redis->AppendOnly())
    std::fprintf(stderr, "korvane-leaderboard: warning: Redis runs without appendonly; "
                         "acknowledged scores can be lost if it stops\n");

  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(100000);
  server->set_read_timeout(5);
  server->set_write_timeout(5);

  Service service(*store, o.rate);
  service.Install(*server);

  const int port = o.port == 0 ? server->bind_to_any_port(o.bind) : (server->bind_to_port(o.bind, o.port) ? o.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "korvane-leaderboard: cannot listen on %s port %d\n", o.bind.c_str(), o.port);
    return 1;
  }
  widenBacklog();

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server->stop();
  });

  std::printf("korvane-leaderboard: listening on %s://%s:%d\n", o.cert.empty() ? "http" : "https",
              o.bind.c_str(), port);
  std::fflush(stdout);
  server->listen_after_bind();
  pthread_kill(stopper.native_handle(), SIGTERM);  // in case it stopped by itself
  stopper.join();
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
