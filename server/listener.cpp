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

namespace korvane::leaderboard {

using Clock = std::chrono::steady_clock;

struct Listener::Connection {
  enum class State { Waiting, Busy, Draining };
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
  size_t requestBytes = 0;   // the whole request handed to a worker
  size_t drained = 0;        // bytes thrown away after a refusal
  bool close = false;        // set by the worker
  bool peerClosed = false;   // the client has sent all it will: answer what is whole, then close
  ~Connection() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }
};

namespace {

constexpr size_t kMaxDrainBytes = 1 << 20;
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr int kTickMs = 100;  // how often deadlines are looked at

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
std::string Answer(int status, const std::string& reason) {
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
  ssize_t write(const char* ptr, size_t size) override {
    if (failed_ || !SendAll(c_, ptr, size, deadline_)) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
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
  bool failed() const { return failed_; }

 private:
  Listener::Connection& c_;
  Clock::time_point deadline_;
  size_t offset_ = 0;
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
  for (int fd : {listen_, wake_}) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
  }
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
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof(one));
}

void Listener::Run() {
  for (size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { Work(); });
  std::vector<epoll_event> events(256);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), kTickMs);
    for (int i = 0; i < n; ++i) {
      const int fd = events[static_cast<size_t>(i)].data.fd;
      if (fd == listen_) {
        Accept();
      } else if (fd == wake_) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t ignored = ::read(wake_, &count, sizeof(count));
        TakeBack();
      } else if (auto it = connections_.find(fd); it != connections_.end()) {
        Receive(*it->second);
      }
    }
    Sweep();
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  connections_.clear();
  perAddress_.clear();
}

void Listener::Accept() {
  for (;;) {
    sockaddr_storage a{};
    socklen_t length = sizeof(a);
    const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&a), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: stop accepting until the next tick instead of spinning on it.
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listen_, nullptr);
        accepting_ = false;
      }
      return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    AddressText(a, c->peer, c->peerPort);
    if (connections_.size() >= limits_.maxConnections || perAddress_[c->peer] >= limits_.maxPerAddress) {
      if (!tls_) SendNow(*c, Answer(503, "the service has too many connections; try again"));
      if (perAddress_[c->peer] == 0) perAddress_.erase(c->peer);
      continue;  // closed as c goes
    }
    sockaddr_storage own{};
    socklen_t ownLength = sizeof(own);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength);
    AddressText(own, c->local, c->localPort);
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    if (tls_) {
      c->ssl = SSL_new(tls_);
      if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) continue;
    }
    c->deadline = Clock::now() + limits_.requestDeadline;
    ++perAddress_[c->peer];
    Connection& added = *c;
    connections_.emplace(fd, std::move(c));
    Watch(added, true);
  }
}

void Listener::Watch(Connection& c, bool add) {
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP | (c.wantsWrite ? EPOLLOUT : 0u);
  e.data.fd = c.fd;
  ::epoll_ctl(epoll_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &e);
}

void Listener::Receive(Connection& c) {
  const bool wanted = c.wantsWrite;
  c.wantsWrite = false;
  bool open = true;
  if (c.ssl && !c.handshaken) {
    const int r = SSL_accept(c.ssl);
    if (r == 1) {
      c.handshaken = true;
    } else {
      const int e = SSL_get_error(c.ssl, r);
      c.wantsWrite = e == SSL_ERROR_WANT_WRITE;
      open = e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
    }
  }
  // Never more than a whole request of the largest size: what lies beyond waits in the socket.
  const size_t cap = limits_.head.maxHeadBytes + limits_.head.maxBodyBytes;
  while (open && (!c.ssl || c.handshaken) && c.in.size() < cap) {
    char chunk[16384];
    const size_t want = std::min(sizeof(chunk), cap - c.in.size());
    ssize_t n = 0;
    if (c.ssl) {
      n = SSL_read(c.ssl, chunk, static_cast<int>(want));
      if (n <= 0) {
        const int e = SSL_get_error(c.ssl, static_cast<int>(n));
        c.wantsWrite = e == SSL_ERROR_WANT_WRITE;
        c.peerClosed = e == SSL_ERROR_ZERO_RETURN;
        open = c.peerClosed || e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
        break;
      }
    } else {
      n = ::recv(c.fd, chunk, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        open = errno == EAGAIN || errno == EWOULDBLOCK;
        break;
      }
      if (n == 0) c.peerClosed = true;
    }
    if (n <= 0) break;
    c.in.append(chunk, static_cast<size_t>(n));
    if (c.state == Connection::State::Draining) {
      c.drained += c.in.size();
      c.in.clear();
      if (c.drained > kMaxDrainBytes) open = false;
    }
  }
  if (!open || (c.peerClosed && c.state == Connection::State::Draining)) return Close(c.fd);
  if (c.wantsWrite != wanted) Watch(c, false);
  if (c.state == Connection::State::Waiting) Evaluate(c);
  if (c.peerClosed && c.state != Connection::State::Busy) Close(c.fd);
}

void Listener::Evaluate(Connection& c) {
  if (c.in.empty()) return;
  if (!c.started) {
    c.started = true;
    c.deadline = Clock::now() + limits_.requestDeadline;
  }
  HeadScan scan = ScanRequestHead(c.in, limits_.head);
  if (scan.kind == HeadScan::Kind::Refused) return Refuse(c, scan.status, scan.reason);
  if (scan.kind == HeadScan::Kind::Incomplete) return;
  if (scan.expectsContinue) {
    // The client holds its body back until told to send it; cpp-httplib must not say so again.
    c.in.erase(scan.expectBegin, scan.expectEnd - scan.expectBegin);
    scan.headBytes -= scan.expectEnd - scan.expectBegin;
    if (c.in.size() < scan.headBytes + scan.bodyBytes) SendNow(c, "HTTP/1.1 100 Continue\r\n\r\n");
  }
  if (c.in.size() < scan.headBytes + scan.bodyBytes) return;
  c.requestBytes = scan.headBytes + scan.bodyBytes;
  Dispatch(c);
}

void Listener::Refuse(Connection& c, int status, const std::string& reason) {
  SendNow(c, Answer(status, reason));
  // Closing with unread bytes would reset the connection and could lose the answer on the
  // way: stop writing, then read and drop what the client still sends, for a short while.
  if (c.ssl) SSL_shutdown(c.ssl);
  ::shutdown(c.fd, SHUT_WR);
  c.state = Connection::State::Draining;
  c.drained = c.in.size();
  c.in.clear();
  c.deadline = Clock::now() + kDrainTime;
}

void Listener::Dispatch(Connection& c) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  c.state = Connection::State::Busy;
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(&c);
  }
  work_.notify_one();
}

void Listener::Work() {
  for (;;) {
    Connection* c = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
      if (ready_.empty()) return;
      c = ready_.front();
      ready_.pop_front();
    }
    HeldRequest request(*c, Clock::now() + limits_.writeDeadline);
    bool closed = false;
    bool answered = false;
    try {
      answered = routes_.process_request(request, false, closed, nullptr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "korvane-leaderboard: unexpected: %s\n", e.what());
    }
    c->in.erase(0, c->requestBytes);
    c->close = !answered || closed || request.failed();
    {
      std::lock_guard lock(mutex_);
      done_.push_back(c);
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof(one));
  }
}

void Listener::TakeBack() {
  std::vector<Connection*> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
  }
  for (Connection* c : done) {
    if (c->close || c->peerClosed) {
      Close(c->fd);
      continue;
    }
    c->state = Connection::State::Waiting;
    c->started = false;
    c->deadline = Clock::now() + limits_.idleTimeout;
    Watch(*c, true);
    // A request sent behind the last one may be here already, or held inside TLS.
    Receive(*c);
  }
}

void Listener::Sweep() {
  const auto now = Clock::now();
  if (!accepting_ && connections_.size() < limits_.maxConnections) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = listen_;
    accepting_ = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &e) == 0;
  }
  std::vector<int> expired;
  for (auto& [fd, c] : connections_)
    if (c->state != Connection::State::Busy && now >= c->deadline) expired.push_back(fd);
  for (int fd : expired) {
    Connection& c = *connections_.at(fd);
    if (c.state == Connection::State::Waiting && c.started && !c.in.empty())
      Refuse(c, 408, "the request did not arrive whole within " +
                         std::to_string(limits_.requestDeadline.count() / 1000) + " seconds");
    else
      Close(fd);
  }
}

void Listener::Close(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  if (auto count = perAddress_.find(it->second->peer); count != perAddress_.end() && --count->second == 0)
    perAddress_.erase(count);
  connections_.erase(it);
}

}  // namespace korvane::leaderboard
