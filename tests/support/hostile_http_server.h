#pragma once
// A server on the loopback that answers every request in one hostile way, on a raw socket, as
// no well-behaved HTTP library would let a test answer: it trickles, sends garbage, closes, or
// sends more than any answer may hold, or an honest answer slowly. Each connection is served on a thread of its own; the
// destructor closes them all.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane::test {

class HostileHttpServer {
 public:
  enum class Mode {
    Trickle,      // "HTTP/1.1 200 OK\r\n" and headers, a byte every 100 ms, never done
    Garbage,      // a line that is no HTTP, then closes
    Close,        // reads the request and closes without a byte
    HugeLength,   // announces a body of a gigabyte and starts sending it
    HugeChunked,  // a chunked body that never ends
    SlowBody,     // kSlowBodyBytes of body at 64 KiB/s: a poor link, but a steady one (3 s)
  };
  static constexpr size_t kSlowBodyBytes = 192 * 1024;
  explicit HostileHttpServer(Mode mode);
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Requests whose head has come in so far.
  int requests() const { return requests_.load(); }

 private:
  void Accept();
  void Serve(int fd);

  const Mode mode_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::vector<int> open_;  // connections, shut down at the end
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace korvane::test
