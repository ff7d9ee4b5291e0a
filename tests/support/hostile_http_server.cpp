/*
 * Plays a misbehaving HTTP peer for client tests: one thread polls a loopback listener, and each
 * accepted connection gets a thread that reads the whole request, counts it and acts out the mode
 * chosen at construction. The threads share the list of open sockets, guarded by a mutex, and a
 * stop flag that the endless modes test between sends. Teardown depends on its order: raise the
 * flag, join the acceptor, shut down the open sockets to wake blocked calls, join the serving
 * threads, then close the listener.
 */
#include "support/hostile_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace korvane::test {
namespace {

// send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that hung up
// into a false return, where SIGPIPE would end the whole test process.
bool SendAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The body's length from a request head (0 without a Content-Length).
size_t BodyLength(const std::string& head) {
  std::string lower(head);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t at = lower.find("\r\ncontent-length:");
  // Lowercasing keeps every offset, so the position found in the copy also fits the original; 17
  // is the length of the searched text, CRLF and colon included.
  return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 17, nullptr, 10);
}

// Reads the whole request, head and body: a server that answers or closes with the client's
// bytes still unread resets the connection, and the client would see a failed send instead of
// what this server does.
bool ReadRequest(int fd) {
  std::string got;
  char buffer[4096];
  size_t headEnd;
  while ((headEnd = got.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  // The +2 keeps the CRLF that ends the last header, the +4 counts the blank line too: with
  // headEnd 100 and a body of 20 bytes, the request is 124 bytes long.
  const size_t whole = headEnd + 4 + BodyLength(got.substr(0, headEnd + 2));
  while (got.size() < whole) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

HostileHttpServer::HostileHttpServer(Mode mode) : mode_(mode) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
    throw std::runtime_error("cannot listen on the loopback");
  port_ = ntohs(at.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

HostileHttpServer::~HostileHttpServer() {
  stopping_ = true;
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // Only shutdown here, since each serving thread closes its own socket. The lock must be
    // released before the joins, because those threads take it to finish.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : threads_) t.join();
  ::close(listener_);
}

void HostileHttpServer::Accept() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Held over both steps, so the socket is listed before its thread can reach the erase at the
    // end of Serve.
    std::lock_guard lock(mutex_);
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void HostileHttpServer::Serve(int fd) {
  if (ReadRequest(fd)) {
    ++requests_;
    auto pause = [this](int ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return !stopping_;
    };
    switch (mode_) {
      case Mode::Trickle: {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Slow: ";
        for (size_t i = 0; pause(100) && SendAll(fd, std::string(1, i < head.size() ? head[i] : 'x')); ++i) {
        }
        break;
      }
      case Mode::Garbage: SendAll(fd, "hello, this is no HTTP at all\r\n\r\n"); break;
      case Mode::Close: break;
      case Mode::HugeLength: {
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n");
        const std::string block(64 * 1024, ' ');
        while (!stopping_ && SendAll(fd, block)) {
        }
        break;
      }
      case Mode::HugeChunked: {
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Chunk sizes are hexadecimal: 10000 announces the 65536 spaces that follow.
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        while (!stopping_ && SendAll(fd, chunk)) {
        }
        break;
      }
      case Mode::SlowBody: {
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                        std::to_string(kSlowBodyBytes) + "\r\n\r\n");
        const std::string block(8 * 1024, 'r');
        for (size_t sent = 0; sent < kSlowBodyBytes && pause(125) && SendAll(fd, block); sent += block.size()) {
        }
        break;
      }
    }
  }
  // Closing and unlisting under one lock keeps the destructor from shutting down a descriptor
  // number that has already been closed and perhaps reused.
  std::lock_guard lock(mutex_);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  std::erase(open_, fd);
}

}  // namespace korvane::test
