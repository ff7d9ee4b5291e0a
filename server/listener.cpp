#include "server/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace korvane::leaderboard {

using Clock = std::chrono::steady_clock;

// Everything of a connection is its worker's while it holds `mutex`: with EPOLLONESHOT a
// connection's event goes to one worker, and the sweep only takes connections no one holds.
struct Listener::Connection {
  enum class State { Waiting, Draining };
  std::mutex mutex;
  bool closed = false;
  int fd = -1;
  SSL* ssl = nullptr;
  bool handshaken = false;
  bool wantsWrite = false;  // TLS: the handshake or a read waits until the socket takes bytes
  std::string peer;
  int peerPort = 0;
  std::string local;
  int localPort = 0;
  State state = State::Waiting;
  // Whether the request deadline runs: from the connection on, and on a kept-alive connection
  // from the next request's first byte (before it, the idle timeout).
  bool started = true;
  Clock::time_point deadline;
  std::string in;            // received and not yet answered
  size_t requestBytes = 0;   // the whole request being answered
  size_t drained = 0;        // bytes thrown away after a refusal
  size_t reserved = 0;       // of the run uploads' budget, for the request being read
  bool peerClosed = false;   // the client has sent all it will: answer what is whole, then close
  bool emptied = false;      // the last read took all the socket held (plain HTTP only)
  ~Connection() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }
};

namespace {

constexpr size_t kMaxDrainBytes = 1 << 20;
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr int kTickMs = 100;  // how often deadlines are looked at
constexpr int kAnswersPerTurn = 16;  // then a pipelining client waits its turn among the others

const char* StatusText(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
  }
}

// The answers the listener gives itself, in the service's form; each closes the connection.
std::string CannedAnswer(int status, const std::string& reason) {
  const std::string body = nlohmann::json{{"error", reason}}.dump();
  return "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
         "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nConnection: close\r\n" +
         (status == 503 ? "Retry-After: 1\r\n" : "") + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

void AddressText(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
    port = ntohs(v6.sin6_port);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
    port = ntohs(v4.sin_port);
  }
  ip = text;
}

// Writes what it can now, without waiting: for the listener's own short answers.
void SendNow(Listener::Connection& c, const std::string& bytes) {
  if (c.ssl) {
    if (c.handshaken) SSL_write(c.ssl, bytes.data(), static_cast<int>(bytes.size()));
  } else {
    while (::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
    }
  }
}

// Writes all of it by the deadline, waiting for the socket as needed: a worker's answer.
bool SendAll(Listener::Connection& c, const char* p, size_t n, Clock::time_point deadline) {
  while (n > 0) {
    short waitFor = POLLOUT;
    ssize_t sent = -1;
    if (c.ssl) {
      const int r = SSL_write(c.ssl, p, static_cast<int>(std::min<size_t>(n, 1 << 30)));
      if (r > 0) sent = r;
      else if (const int e = SSL_get_error(c.ssl, r); e == SSL_ERROR_WANT_READ) waitFor = POLLIN;
      else if (e != SSL_ERROR_WANT_WRITE) return false;
    } else {
      sent = ::send(c.fd, p, n, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    }
    if (sent > 0) {
      p += sent;
      n -= static_cast<size_t>(sent);
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd pfd{c.fd, waitFor, 0};
    if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0) return false;
  }
  return true;
}

// One whole request from memory for cpp-httplib, and its answer to the socket.
class HeldRequest final : public httplib::Stream {
 public:
  HeldRequest(Listener::Connection& c, Clock::time_point writeDeadline) : c_(c), deadline_(writeDeadline) {}
  bool is_readable() const override { return offset_ < c_.requestBytes; }
  bool is_writable() const override { return !failed_; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, c_.requestBytes - offset_);
    std::memcpy(ptr, c_.in.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);  // 0 past the request's end: cpp-httplib reads nothing beyond it
  }
  // cpp-httplib writes an answer's head and body apart: gathered, they go out in one send.
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    if (out_.size() >= kFlushBytes && !Flush()) return -1;
    return static_cast<ssize_t>(size);
  }
  bool Flush() {
    failed_ = failed_ || !SendAll(c_, out_.data(), out_.size(), deadline_);
    out_.clear();
    return !failed_;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.peer;
    port = c_.peerPort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.local;
    port = c_.localPort;
  }
  // cpp-httplib would compare a descriptor against select()'s FD_SETSIZE; nothing here waits
  // on it through select, and descriptors may be past 1024.
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  static constexpr size_t kFlushBytes = 1 << 16;
  Listener::Connection& c_;
  Clock::time_point deadline_;
  size_t offset_ = 0;
  std::string out_;
  bool failed_ = false;
};

}  // namespace

TlsContext LoadTlsContext(const std::string& certFile, const std::string& keyFile, std::string& error) {
  TlsContext ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx || SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1 ||
      SSL_CTX_use_certificate_chain_file(ctx.get(), certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx.get()) != 1) {
    error = "cannot load the certificate or key";
    return nullptr;
  }
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return ctx;
}

Listener::Listener(Routes& routes, const std::string& host, int port, const ListenerLimits& limits, SSL_CTX* tls)
    : routes_(routes), limits_(limits), tls_(tls) {
  const std::string where = host + " port " + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
    throw ListenError("cannot listen on " + where + ": no such address", false);
  listen_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int yes = 1;
  const bool bound = listen_ >= 0 && ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) == 0 &&
                     ::bind(listen_, found->ai_addr, found->ai_addrlen) == 0 && ::listen(listen_, SOMAXCONN) == 0;
  const int err = errno;
  ::freeaddrinfo(found);
  if (!bound) {
    if (listen_ >= 0) ::close(listen_);
    if (err == EADDRINUSE) throw ListenError("port " + std::to_string(port) + " on " + host + " is in use by another process", true);
    throw ListenError("cannot listen on " + where + ": " + std::strerror(err), false);
  }
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) throw ListenError("cannot wait on sockets: " + std::string(std::strerror(errno)), false);
  // The eventfd is never read: once Stop writes it, it wakes every worker.
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
  ArmListening(EPOLL_CTL_ADD);
}

Listener::~Listener() {
  connections_.clear();
  for (int fd : {listen_, epoll_, wake_})
    if (fd >= 0) ::close(fd);
}

int Listener::port() const {
  sockaddr_storage a{};
  socklen_t length = sizeof(a);
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length);
  std::string ip;
  int port = 0;
  AddressText(a, ip, port);
  return port;
}

void Listener::Stop() {
  stopping_ = true;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof(one));
}

void Listener::Run() {
  std::vector<std::thread> others;
  for (size_t i = 1; i < limits_.workers; ++i) others.emplace_back([this] { Work(); });
  Work();
  for (std::thread& t : others) t.join();
  for (auto& [fd, c] : connections_) Close(*c, false);
  connections_.clear();
  perAddress_.clear();
}

// Every worker waits on the one epoll: a request is read, checked and answered by the worker
// that its last bytes woke, with no hand-over between threads.
void Listener::Work() {
  epoll_event e{};
  while (!stopping_) {
    const int n = ::epoll_wait(epoll_, &e, 1, kTickMs);
    if (stopping_) break;
    Sweep();
    if (n != 1 || e.data.fd == wake_) continue;
    if (e.data.fd == listen_) {
      Accept();
      continue;
    }
    ConnectionPtr c = Find(e.data.fd);
    if (!c) continue;
    std::lock_guard lock(c->mutex);
    if (!c->closed) Handle(*c);
  }
}

Listener::ConnectionPtr Listener::Find(int fd) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(fd);
  return it == connections_.end() ? nullptr : it->second;
}

void Listener::Accept() {
  for (;;) {
    sockaddr_storage a{};
    socklen_t length = sizeof(a);
    const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&a), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the sweep listens again once a connection has gone.
        std::lock_guard lock(mutex_);
        accepting_ = false;
        return;
      }
      break;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    AddressText(a, c->peer, c->peerPort);
    bool admitted = false;
    {
      std::lock_guard lock(mutex_);
      size_t& fromPeer = perAddress_[c->peer];
      admitted = connections_.size() < limits_.maxConnections && fromPeer < limits_.maxPerAddress;
      if (admitted) {
        ++fromPeer;
        connections_.emplace(fd, c);
      } else if (fromPeer == 0) {
        perAddress_.erase(c->peer);
      }
    }
    if (!admitted) {
      if (!tls_) SendNow(*c, CannedAnswer(503, "the service has too many connections; try again"));
      continue;  // closed as c goes
    }
    std::lock_guard lock(c->mutex);
    sockaddr_storage own{};
    socklen_t ownLength = sizeof(own);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength);
    AddressText(own, c->local, c->localPort);
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    c->deadline = Clock::now() + limits_.requestDeadline;
    if (tls_ && (!(c->ssl = SSL_new(tls_)) || SSL_set_fd(c->ssl, fd) != 1)) {
      Close(*c);
      continue;
    }
    Arm(*c, EPOLL_CTL_ADD);
  }
  ArmListening(EPOLL_CTL_MOD);
}

void Listener::Arm(Connection& c, int operation) {
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT | (c.wantsWrite ? EPOLLOUT : 0u);
  e.data.fd = c.fd;
  ::epoll_ctl(epoll_, operation, c.fd, &e);
}

bool Listener::Receive(Connection& c) {
  c.wantsWrite = false;
  c.emptied = false;
  if (c.ssl && !c.handshaken) {
    const int r = SSL_accept(c.ssl);
    if (r != 1) {
      const int e = SSL_get_error(c.ssl, r);
      c.wantsWrite = e == SSL_ERROR_WANT_WRITE;
      return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
    }
    c.handshaken = true;
  }
  // Never more than a whole request of the largest size: what lies beyond waits in the socket.
  const size_t cap = std::max(limits_.head.maxHeadBytes + limits_.head.maxBodyBytes, c.reserved);
  while (c.in.size() < cap) {
    char chunk[16384];
    const size_t want = std::min(sizeof(chunk), cap - c.in.size());
    ssize_t n = 0;
    if (c.ssl) {
      n = SSL_read(c.ssl, chunk, static_cast<int>(want));
      if (n <= 0) {
        const int e = SSL_get_error(c.ssl, static_cast<int>(n));
        c.wantsWrite = e == SSL_ERROR_WANT_WRITE;
        c.peerClosed = e == SSL_ERROR_ZERO_RETURN;
        return c.peerClosed || e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
      }
    } else {
      n = ::recv(c.fd, chunk, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return c.emptied = errno == EAGAIN || errno == EWOULDBLOCK;
      if (n == 0) c.peerClosed = true;
    }
    if (n <= 0) break;
    c.in.append(chunk, static_cast<size_t>(n));
    if (c.state == Connection::State::Draining) {
      c.drained += c.in.size();
      c.in.clear();
      if (c.drained > kMaxDrainBytes) return false;
    }
    // A short read emptied the socket (TLS may still hold decrypted bytes: read on).
    if (!c.ssl && static_cast<size_t>(n) < want) {
      c.emptied = true;
      break;
    }
  }
  return true;
}

// One worker at a time takes new connections: the listening socket wakes one, then waits to
// be armed again.
bool Listener::ArmListening(int operation) {
  epoll_event e{};
  e.events = EPOLLIN | EPOLLONESHOT;
  e.data.fd = listen_;
  return ::epoll_ctl(epoll_, operation, listen_, &e) == 0;
}

void Listener::Handle(Connection& c) {
  int answered = 0;
  for (; answered < kAnswersPerTurn;) {
    // A socket the last read emptied has nothing more yet: its next bytes wake a worker.
    if (!(answered > 0 && c.emptied) && !Receive(c)) return Close(c);
    if (c.state == Connection::State::Draining || c.in.empty()) break;
    if (!c.started) {
      c.started = true;
      c.deadline = Clock::now() + limits_.requestDeadline;
    }
    HeadScan scan = ScanRequestHead(c.in, limits_.head);
    if (scan.kind == HeadScan::Kind::Refused) {
      Refuse(c, scan.status, scan.reason);
      break;
    }
    if (scan.kind == HeadScan::Kind::Incomplete) break;
    if (!Reserve(c, scan.headBytes + scan.bodyBytes)) {
      Refuse(c, 503, "the service is taking too many runs at once; try again");
      break;
    }
    if (scan.expectsContinue) {
      // The client holds its body back until told to send it; cpp-httplib must not say so again.
      c.in.erase(scan.expectBegin, scan.expectEnd - scan.expectBegin);
      scan.headBytes -= scan.expectEnd - scan.expectBegin;
      if (c.in.size() < scan.headBytes + scan.bodyBytes) SendNow(c, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (c.in.size() < scan.headBytes + scan.bodyBytes) break;
    c.requestBytes = scan.headBytes + scan.bodyBytes;
    if (!Answer(c)) return Close(c);
    ++answered;
  }
  // A client that has sent all it will gets the answers to what was whole, then the close.
  // Every break above leaves no whole request in `in`; only a full turn may leave more.
  // (Re-arming a socket at its end would wake this worker again at once, until the deadline.)
  if (c.peerClosed && (c.state == Connection::State::Draining || answered < kAnswersPerTurn))
    return Close(c);
  Arm(c, EPOLL_CTL_MOD);
}

bool Listener::Answer(Connection& c) {
  HeldRequest request(c, Clock::now() + limits_.writeDeadline);
  bool closed = false;
  bool answered = false;
  try {
    answered = routes_.process_request(request, false, closed, nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-leaderboard: unexpected: %s\n", e.what());
  }
  const bool sent = request.Flush();
  c.in.erase(0, c.requestBytes);
  Release(c);
  c.started = false;
  c.deadline = Clock::now() + limits_.idleTimeout;
  return answered && sent && !closed;
}

void Listener::Refuse(Connection& c, int status, const std::string& reason) {
  SendNow(c, CannedAnswer(status, reason));
  // Closing with unread bytes would reset the connection and could lose the answer on the
  // way: stop writing, then read and drop what the client still sends, for a short while.
  if (c.ssl) SSL_shutdown(c.ssl);
  ::shutdown(c.fd, SHUT_WR);
  Release(c);
  c.state = Connection::State::Draining;
  c.drained = c.in.size();
  c.in.clear();
  c.deadline = Clock::now() + kDrainTime;
}

void Listener::Sweep() {
  std::unique_lock sweeping(sweepMutex_, std::try_to_lock);
  const auto now = Clock::now();
  if (!sweeping || now < nextSweep_) return;
  nextSweep_ = now + std::chrono::milliseconds(kTickMs);
  std::vector<ConnectionPtr> all;
  {
    std::lock_guard lock(mutex_);
    if (!accepting_ && connections_.size() < limits_.maxConnections) {
      accepting_ = ArmListening(EPOLL_CTL_MOD);
    }
    all.reserve(connections_.size());
    for (auto& [fd, c] : connections_) all.push_back(c);
  }
  for (const ConnectionPtr& c : all) {
    std::unique_lock lock(c->mutex, std::try_to_lock);
    if (!lock || c->closed || now < c->deadline) continue;  // held: being answered
    if (c->state == Connection::State::Waiting && c->started && !c->in.empty())
      Refuse(*c, 408, "the request did not arrive whole within " +
                          std::to_string(limits_.requestDeadline.count() / 1000) + " seconds");
    else
      Close(*c);
  }
}

// A request larger than the common limit (a run upload) holds its size of the budget until it
// is answered; the connection then gives back the memory too.
bool Listener::Reserve(Connection& c, size_t requestBytes) {
  if (requestBytes <= limits_.head.maxHeadBytes + limits_.head.maxBodyBytes || requestBytes <= c.reserved) return true;
  const size_t more = requestBytes - c.reserved;
  if (runBytes_.fetch_add(more) + more > limits_.maxRunBytesInFlight) {
    runBytes_ -= more;
    return false;
  }
  c.reserved = requestBytes;
  return true;
}

void Listener::Release(Connection& c) {
  if (c.reserved == 0) return;
  runBytes_ -= c.reserved;
  c.reserved = 0;
  c.in.shrink_to_fit();
}

void Listener::Close(Connection& c, bool forget) {
  if (c.closed) return;
  c.closed = true;
  Release(c);
  if (forget) {  // first, so that a new connection given the same descriptor is not forgotten
    std::lock_guard lock(mutex_);
    connections_.erase(c.fd);
    if (auto count = perAddress_.find(c.peer); count != perAddress_.end() && --count->second == 0)
      perAddress_.erase(count);
  }
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  if (c.ssl) SSL_free(c.ssl);
  c.ssl = nullptr;
  ::close(c.fd);
  c.fd = -1;
}

}  // namespace korvane::leaderboard
