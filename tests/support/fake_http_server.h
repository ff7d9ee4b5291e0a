#pragma once
// A well-behaved HTTP server on the loopback that answers every GET and POST as the test says:
// the service's side of the game's client, without the service.
#include <httplib.h>

#include <functional>
#include <string>
#include <thread>

namespace korvane::test {

class FakeHttpServer {
 public:
  using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;
  // One fixed JSON reply to everything.
  FakeHttpServer(int status, std::string body)
      : FakeHttpServer([status, body](const httplib::Request&, httplib::Response& res) {
          res.status = status;
          res.set_content(body, "application/json");
        }) {}
  explicit FakeHttpServer(const Answer& answer) {
    server_.set_logger([](const httplib::Request&, const httplib::Response&) {});
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FakeHttpServer() {
    server_.stop();
    thread_.join();
  }
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace korvane::test
