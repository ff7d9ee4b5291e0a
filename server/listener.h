#pragma once
// The socket layer in front of cpp-httplib. cpp-httplib 0.11 gives each connection a worker
// that reads the request as it comes, restarting its read timeout at every byte and reading a
// chunked body whole before any limit, so a few slow or endless clients hold every worker and
// any amount of memory. Here the workers wait on every connection together (one epoll, each
// connection's event to one worker) and read only what has arrived; a request is answered once
// it is whole, within its limits and its deadline: cpp-httplib parses and routes it from
// memory, and the worker writes the answer. A slow client costs a connection slot and its
// buffer (at most a head and a body), never a worker.
#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "server/request_head.h"

namespace korvane::leaderboard {

struct ListenerLimits {
  HeadLimits head;
  // A request, head and body, from its first byte to its last; a new connection's first
  // request (and its TLS handshake) from the connection on.
  std::chrono::milliseconds requestDeadline{5000};
  std::chrono::milliseconds idleTimeout{5000};    // a kept-alive connection between requests
  std::chrono::milliseconds writeDeadline{5000};  // writing one answer
  size_t maxConnections = 1024;
  size_t maxPerAddress = 64;
  size_t workers = 64;
  // The bodies of run uploads held at once, in all: past it an upload is answered 503, so that
  // the larger body of that one route cannot fill the memory from many connections.
  size_t maxRunBytesInFlight = size_t{64} << 20;
};

struct ListenError : std::runtime_error {
  ListenError(const std::string& what, bool inUse) : std::runtime_error(what), portInUse(inUse) {}
  bool portInUse;
};

// cpp-httplib's server, for its routes and its parsing of a request held in memory.
class Routes : public httplib::Server {
 public:
  using httplib::Server::process_request;
};

struct TlsContextFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;
// A server context from PEM files; nullptr with the reason in `error` when they do not load.
TlsContext LoadTlsContext(const std::string& certFile, const std::string& keyFile, std::string& error);

class Listener {
 public:
  // Binds and listens. SO_REUSEADDR, so that a restart right after a stop takes the port;
  // never SO_REUSEPORT, so that a second server on a taken port fails instead of splitting the
  // connections with the first. Throws ListenError. `tls` is nullptr for plain HTTP.
  Listener(Routes& routes, const std::string& host, int port, const ListenerLimits& limits, SSL_CTX* tls);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const;
  // Serves until Stop; then finishes the answers under way and closes every connection.
  void Run();
  void Stop();  // from any thread

  struct Connection;

 private:
  using ConnectionPtr = std::shared_ptr<Connection>;
  void Work();
  void Accept();
  ConnectionPtr Find(int fd);
  // The rest with the connection's lock held.
  void Handle(Connection& c);
  bool Receive(Connection& c);  // false: the connection is done
  bool Answer(Connection& c);   // false: close it
  void Refuse(Connection& c, int status, const std::string& reason);
  void Arm(Connection& c, int operation);
  bool ArmListening(int operation);
  void Close(Connection& c, bool forget = true);
  bool Reserve(Connection& c, size_t requestBytes);
  void Release(Connection& c);
  void Sweep();

  Routes& routes_;
  const ListenerLimits limits_;
  SSL_CTX* tls_;
  int listen_ = -1;
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd that Stop makes readable
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> runBytes_{0};  // reserved by run uploads being read

  std::mutex mutex_;  // the next three
  std::unordered_map<int, ConnectionPtr> connections_;
  std::unordered_map<std::string, size_t> perAddress_;
  bool accepting_ = true;

  std::mutex sweepMutex_;
  std::chrono::steady_clock::time_point nextSweep_{};
};

}  // namespace korvane::leaderboard
