// Hostile clients over the loopback: bodies without a length, huge heads, slow senders and
// floods of connections get a short answer or a closed connection, and cost the service
// neither its workers nor its memory.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/client.h"
#include "server/local_services.h"
#include "server/raw_connection.h"

namespace korvane::leaderboard {
namespace {

using namespace std::chrono_literals;

constexpr size_t kMemoryBoundMiB = 100;

class Limits : public testing::Test {
 protected:
  void Start(const std::vector<std::string>& extraArgs = {}) {
    server_.emplace("sqlite:" + (dir_.path() / "leaderboard.db").string(), extraArgs);
  }
  int port() const { return server_->port(); }
  pid_t pid() { return server_->process().pid(); }
  std::string Token() {
    Client c("127.0.0.1", port());
    return c.SignIn("hostile").body.value("token", "");
  }

  TempDir dir_;
  std::optional<LeaderboardProcess> server_;
};

struct Framing {
  const char* what;
  std::string head;  // sent alone: the service answers before any body
  int status;
};

TEST_F(Limits, RequestsThatCannotBeTakenAreRefusedAsSoonAsTheirHeadArrives) {
  Start();
  const std::string token = Token();
  std::string manyFields = "POST /v1/players HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 100; ++i) manyFields += "X-F" + std::to_string(i) + ": 1\r\n";
  const Framing cases[] = {
      {"chunked", "POST /v1/players HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"chunked beside a length", "POST /v1/players HTTP/1.1\r\nContent-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"a length past the limit", "POST /v1/players HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", 413},
      {"a length past 2^64", "POST /v1/players HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {"two lengths", "POST /v1/players HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", 400},
      {"a compressed body", "POST /v1/players HTTP/1.1\r\nContent-Length: 20\r\nContent-Encoding: gzip\r\n\r\n", 415},
      {"an unknown expectation", "POST /v1/players HTTP/1.1\r\nContent-Length: 2\r\nExpect: magic\r\n\r\n", 417},
      {"100 header fields", manyFields + "\r\n", 431},
      {"a head past 8 KiB", "GET /v1/health HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431},
      {"a NUL after the token", "GET /v1/health HTTP/1.1\r\nAuthorization: Bearer " + token + std::string(1, '\0') + "\r\n\r\n", 400},
      {"a folded header", "GET /v1/health HTTP/1.1\r\nX-A: 1\r\n  folded\r\n\r\n", 400},
  };
  for (const Framing& c : cases) {
    RawConnection raw(port());
    ASSERT_TRUE(raw.connected());
    raw.Send(c.head);
    const std::string answer = raw.Read(3s);  // until the service closes the connection
    EXPECT_EQ(LastStatus(answer), c.status) << c.what << ": " << answer;
    EXPECT_NE(answer.find("{\"error\":"), std::string::npos) << c.what << ": " << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
  }
  // A score with a NUL behind its token is refused the same way, and not kept.
  RawConnection nul(port());
  const std::string body = R"({"score": 5, "context": 0})";
  nul.Send("POST /v1/leaderboards/main/scores HTTP/1.1\r\nAuthorization: Bearer " + token + std::string(1, '\0') +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(LastStatus(nul.Read(3s)), 400);
  EXPECT_EQ(Client("127.0.0.1", port()).Top("main", 10).body["entries"].size(), 0u);
}

TEST_F(Limits, AClientThatAsksFor100ContinueGetsItAndThenItsAnswer) {
  Start();
  RawConnection raw(port());
  const std::string body = R"({"name": "patient"})";
  raw.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n");
  const std::string go = raw.Read(2s, false);
  EXPECT_EQ(go.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << go;
  raw.Send(body);
  const std::string answer = raw.Read(2s, false);
  EXPECT_EQ(LastStatus(answer), 201) << answer;
  EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << "said twice: " << answer;
}

TEST_F(Limits, AClientThatStopsSendingHalfwayThroughItsBodyIsClosedAtOnce) {
  Start();
  RawConnection raw(port());
  raw.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n{\"name\"");
  raw.ShutdownWrite();
  const auto before = std::chrono::steady_clock::now();
  const std::string answer = raw.Read(3s);
  // Not kept until the request deadline (5 s), with the worker woken again and again meanwhile.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << answer;
  EXPECT_EQ(LastStatus(answer), 0) << answer;
}

// Each thread sends a chunked body of `megabytes` as fast as the service takes it.
void FloodWithChunks(int port, int threads, size_t megabytes, std::vector<int>& statuses) {
  statuses.assign(static_cast<size_t>(threads), -1);
  std::vector<std::thread> senders;
  for (int t = 0; t < threads; ++t)
    senders.emplace_back([&, t] {
      RawConnection raw(port);
      raw.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
      const std::string chunk = "100000\r\n" + std::string(0x100000, 'a') + "\r\n";
      for (size_t i = 0; i < megabytes && raw.Send(chunk); ++i) {
      }
      raw.Send("0\r\n\r\n");
      statuses[static_cast<size_t>(t)] = LastStatus(raw.Read(10s));
    });
  for (std::thread& s : senders) s.join();
}

// The highest resident memory of a process while `work` runs, sampled every 10 ms.
template <typename F>
size_t PeakResidentMiB(pid_t pid, F&& work) {
  std::atomic<bool> done{false};
  std::atomic<size_t> peak = ResidentMiB(pid);
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak.load(), ResidentMiB(pid));
      std::this_thread::sleep_for(10ms);
    }
  });
  work();
  done = true;
  sampler.join();
  testing::Test::RecordProperty("peak_resident_mib", std::to_string(peak.load()));
  std::printf("peak resident memory of the service: %zu MiB\n", peak.load());
  return peak;
}

TEST_F(Limits, ChunkedFloodsCostNoMemory) {
  Start();
  std::vector<int> statuses;
  const size_t peak = PeakResidentMiB(pid(), [&] { FloodWithChunks(port(), 4, 256, statuses); });
  EXPECT_LT(peak, kMemoryBoundMiB);
  for (int status : statuses) EXPECT_TRUE(status == 411 || status == 0) << status;  // 0: closed first
  EXPECT_EQ(Client("127.0.0.1", port()).Get("/v1/health").status, 200);
}

TEST_F(Limits, HealthKeepsAnsweringUnder200SlowConnectionsAndEachIsCutAtItsDeadline) {
  Start();
  // 200 slow clients from 50 addresses, 4 each: under the per-address cap, so only the
  // service's own reading keeps them from its workers. Every 200 ms half of them send one more
  // header line, the other half one more byte of a body they announced whole.
  std::atomic<bool> stop{false};
  std::atomic<int> cut{0};
  std::atomic<int> refusedWith408{0};
  std::vector<std::thread> slow;
  for (int t = 0; t < 50; ++t)
    slow.emplace_back([&, t] {
      std::vector<std::unique_ptr<RawConnection>> connections;
      for (int i = 0; i < 4; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port(), "127.0.0." + std::to_string(t + 2)));
        connections.back()->Send(i % 2 == 0 ? "POST /v1/players HTTP/1.1\r\nHost: x\r\n"
                                            : "POST /v1/players HTTP/1.1\r\nContent-Length: 4000\r\n\r\n");
      }
      std::vector<bool> open(connections.size(), true);
      for (int line = 0; !stop; ++line) {
        for (size_t i = 0; i < connections.size(); ++i) {
          if (!open[i]) continue;
          const std::string answer = connections[i]->Read(1ms, false);
          const std::string more = i % 2 == 0 ? "X-Slow-" + std::to_string(line) + ": 1\r\n" : "x";
          if (!answer.empty() || !connections[i]->Send(more)) {
            open[i] = false;
            ++cut;
            if (LastStatus(answer) == 408) ++refusedWith408;
          }
        }
        std::this_thread::sleep_for(200ms);
      }
    });

  std::vector<long> probeMs;
  int unanswered = 0;
  const size_t peak = PeakResidentMiB(pid(), [&] {
    Client probe("127.0.0.1", port());
    const auto until = std::chrono::steady_clock::now() + 8s;
    while (std::chrono::steady_clock::now() < until) {
      const auto begin = std::chrono::steady_clock::now();
      if (probe.Get("/v1/health").status != 200) ++unanswered;
      probeMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
      std::this_thread::sleep_for(100ms);
    }
  });
  stop = true;
  for (std::thread& t : slow) t.join();

  EXPECT_EQ(unanswered, 0);
  // Generous for a busy machine and a sanitizer build; a probe queued behind slow clients
  // would wait for their deadlines, 5 s and more.
  EXPECT_LT(*std::max_element(probeMs.begin(), probeMs.end()), 2000);
  // Sending all the while does not keep a request open: each was cut at its 5 s deadline,
  // within the 8 s the test ran.
  EXPECT_EQ(cut, 200);
  EXPECT_EQ(refusedWith408, 200);
  EXPECT_LT(peak, kMemoryBoundMiB);
}

TEST_F(Limits, ConnectionsPastTheCapsAreAnswered503) {
  Start({"--max-per-address", "3", "--max-connections", "5"});
  std::vector<std::unique_ptr<RawConnection>> held;
  const auto open = [&](const std::string& from) {
    held.push_back(std::make_unique<RawConnection>(port(), from));
    return held.back().get();
  };
  for (int i = 0; i < 3; ++i) open("127.0.0.2");
  RawConnection* fourthFromOne = open("127.0.0.2");
  EXPECT_EQ(LastStatus(fourthFromOne->Read(2s)), 503);
  // Other addresses still get in, up to the cap in all.
  open("127.0.0.3");
  open("127.0.0.3");
  RawConnection* sixth = open("127.0.0.4");
  EXPECT_EQ(LastStatus(sixth->Read(2s)), 503);
  // Closing one makes room at once.
  held.erase(held.begin());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Client("127.0.0.1", port()).Get("/v1/health").status, 200);
}

TEST_F(Limits, RunUploadsBeingReadHoldAtMost64MiBInAll) {
  Start({"--verifiers", "0"});
  // Each announces a 4 MiB replay and sends its first bytes: fifteen of them are held, the
  // sixteenth would pass 64 MiB.
  const std::string head = "POST /v1/leaderboards/daily-2027-01-02/runs?score=1 HTTP/1.1\r\nHost: x\r\n"
                           "Content-Length: 4194304\r\n\r\nKREC";
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 15; ++i) {
    held.push_back(std::make_unique<RawConnection>(port(), "127.0.0." + std::to_string(2 + i / 4)));
    ASSERT_TRUE(held.back()->Send(head));
  }
  std::this_thread::sleep_for(300ms);
  for (auto& c : held) EXPECT_EQ(c->Read(10ms, false), "") << "an upload within the budget waits for its body";
  RawConnection past(port(), "127.0.0.9");
  ASSERT_TRUE(past.Send(head));
  const std::string answer = past.Read(2s);
  EXPECT_EQ(LastStatus(answer), 503);
  EXPECT_NE(answer.find("the service is taking too many runs at once; try again"), std::string::npos) << answer;
  // Gone, they give their memory back.
  held.clear();
  std::this_thread::sleep_for(300ms);
  RawConnection after(port(), "127.0.0.9");
  ASSERT_TRUE(after.Send(head));
  EXPECT_EQ(after.Read(300ms, false), "");
  EXPECT_LT(ResidentMiB(pid()), 100u);
}

}  // namespace
}  // namespace korvane::leaderboard
