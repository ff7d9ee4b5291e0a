// The game binary against hostile input: a replay with a frame time no frame can take, or one
// that is no file, is refused at once; a long run and a leaderboard server that trickles its
// answer both end at SIGTERM within two seconds, with their report written. And a challenge run
// the whole way, from the game to a verifier that plays its replay with the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app/replay_file.h"
#include "support/hostile_http_server.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSigtermBound = std::chrono::seconds(2);

struct Exit {
  bool ended = false;
  int status = -1;  // the exit code, or 128 + the signal
  Clock::duration took{};
};

// `korvane ARGS`, its output in `out` and `err`.
pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(KORVANE_GAME)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
    ::execv(KORVANE_GAME, argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits at most `limit`; a process still running then is killed.
Exit Await(pid_t pid, Clock::duration limit) {
  Exit e;
  const Clock::time_point start = Clock::now();
  int status = 0;
  while (Clock::now() - start < limit) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      e.ended = true;
      e.took = Clock::now() - start;
      e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return e;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return e;
}

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// A replay of `frames` frames of `seconds` each, recorded by no game: played with --force.
std::string Replay(float seconds, uint32_t frames, const std::string& width = "540") {
  std::string out = std::string("KREC") + static_cast<char>(kReplayFormat);
  AppendReplayRecord(out, 'H', R"({"version":"x","data_digest":"x","seed":3,"frame_rate":60,"width":)" + width +
                                   R"(,"height":960,"checkpoint_frames":60,"overrides":[],"ads":"unavailable"})");
  AppendReplayRecord(out, 'F', "\x01" + U32(std::bit_cast<uint32_t>(seconds)) + U32(0));
  for (uint32_t i = 1; i < frames; ++i) AppendReplayRecord(out, 'F', std::string(1, '\0') + U32(0));
  return out;
}

class HostileRunTest : public test::TempDataDirTest {
 protected:
  std::filesystem::path File(const char* name) const { return dir_ / name; }
  void Write(const std::filesystem::path& file, const std::string& bytes) const {
    std::ofstream(file, std::ios::binary) << bytes;
  }
};

TEST_F(HostileRunTest, AReplayThatNoFrameCouldTakeIsRefusedAtOnce) {
  const std::filesystem::path fifo = File("fifo.krec");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string bytes;  // empty: `file` as it is
    std::filesystem::path file;
    const char* error;
  };
  const Case cases[] = {
      {"inf", Replay(std::numeric_limits<float>::infinity(), 10), {}, "a frame time of inf s"},
      {"1e30", Replay(1e30f, 10), {}, "a frame time of 1e+30 s"},
      {"1e9", Replay(1e9f, 10), {}, "a frame time of 1e+09 s"},
      {"3.4e38", Replay(3.4e38f, 10), {}, "a frame time of 3.4e+38 s"},
      {"NaN", Replay(std::numeric_limits<float>::quiet_NaN(), 10), {}, "a frame time of nan s"},
      {"width 100000", Replay(0.1f, 10, "100000"), {}, "a width from 16 to 16384"},
      {"/dev/zero", "", "/dev/zero", "is not a regular file"},
      {"a FIFO", "", fifo, "is not a regular file"},
  };
  for (const Case& c : cases) {
    std::filesystem::path file = c.file;
    if (file.empty()) {
      file = File("hostile.krec");
      Write(file, c.bytes);
    }
    const pid_t pid = Start({"--headless", "--replay", file.string(), "--force"}, File("out"), File("err"));
    const Exit e = Await(pid, std::chrono::seconds(30));
    ASSERT_TRUE(e.ended) << c.name << ": still running after 30 s";
    EXPECT_EQ(e.status, 2) << c.name;
    const std::string err = Text(File("err"));
    EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": " << err;
  }
}

// SIGTERM ends a run between two frames: with frames of the longest time a frame may take, and
// with a leaderboard request that a server trickles, the run ends within two seconds and its
// report is written.
TEST_F(HostileRunTest, SigtermEndsTheRunWithItsReportWithinTwoSeconds) {
  const std::filesystem::path replay = File("long.krec");
  Write(replay, Replay(1.0f, 100000));
  test::HostileHttpServer server(test::HostileHttpServer::Mode::Trickle);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool waitForTheServer;
  };
  const Case cases[] = {
      {"a replay of one-second frames", {"--replay", replay.string(), "--force"}, false},
      {"a server that trickles",
       {"--seconds", "600", "--leaderboard", server.url(), "--page", "leaderboard", "--player-name", "Ada"},
       true},
  };
  for (const Case& c : cases) {
    const std::filesystem::path report = File("report.json");
    std::filesystem::remove(report);
    std::vector<std::string> args = {"--headless", "--report", report.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const pid_t pid = Start(args, File("out"), File("err"));
    // Well into the run: the request is out, or frames have played.
    const Clock::time_point start = Clock::now();
    while (c.waitForTheServer && server.requests() == 0 && Clock::now() - start < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(::kill(pid, SIGTERM), 0) << c.name << " ended early: " << Text(File("err"));
    const Exit e = Await(pid, std::chrono::seconds(30));
    ASSERT_TRUE(e.ended) << c.name << ": still running 30 s after SIGTERM";
    EXPECT_LE(e.took, kSigtermBound) << c.name << ": "
                                     << std::chrono::duration<double>(e.took).count() << " s after SIGTERM";
    EXPECT_EQ(e.status, 128 + SIGTERM) << c.name << ": " << Text(File("err"));
    EXPECT_NE(Text(report).find("\"frames\""), std::string::npos) << c.name << ": no report";
  }
  EXPECT_GE(server.requests(), 1) << "the run reached the server";
}

// A verifier in miniature, on the loopback: it signs players in, takes a challenge run's upload
// and plays the uploaded bytes headless with the game itself, beside the service, answering
// pending until it is done; then verified when they play to the claimed score on the board's
// day with the run over, refused otherwise.
class MiniVerifier {
 public:
  explicit MiniVerifier(std::filesystem::path work) : work_(std::move(work)) {
    server_.set_logger([](const httplib::Request&, const httplib::Response&) {});
    server_.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    server_.Get(R"(/v1/leaderboards/[^/]+/top)", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"entries": []})", "application/json");
    });
    server_.Post("/v1/players", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content(R"({"player_id": "0123456789abcdef0123456789abcdef", "token": "t"})", "application/json");
    });
    server_.Post(R"(/v1/leaderboards/([^/]+)/runs)", [this](const httplib::Request& req, httplib::Response& res) {
      board = req.matches[1];
      claimed = req.get_param_value("score");
      std::ofstream(work_ / "upload.krec", std::ios::binary) << req.body;
      verifying_ = std::thread([this] {
        std::string verdict = Verdict();
        std::lock_guard lock(mutex_);
        verdict_ = std::move(verdict);
      });
      res.status = 202;
      res.set_content(R"({"run_id": "00112233445566778899aabbccddeeff", "status": "pending", "status_url": "/v1/runs/00112233445566778899aabbccddeeff"})",
                      "application/json");
    });
    server_.Get(R"(/v1/runs/00112233445566778899aabbccddeeff)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(verdict_.empty() ? R"({"status": "pending"})" : verdict_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~MiniVerifier() {
    server_.stop();
    thread_.join();
    if (verifying_.joinable()) verifying_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::string board, claimed;
  nlohmann::json replayed;  // the replay's report

 private:
  std::string Verdict() {
    const std::filesystem::path report = work_ / "verified.json";
    const Exit e = Await(Start({"--headless", "--replay", (work_ / "upload.krec").string(), "--report", report.string()},
                               work_ / "verify.out", work_ / "verify.err"),
                         std::chrono::seconds(60));
    replayed = nlohmann::json::parse(Text(report), nullptr, false);
    const bool proven = e.ended && e.status == 0 && replayed.is_object() && replayed["run_over"] == true &&
                        replayed["board"] == board && std::to_string(replayed["score"].get<int>()) == claimed;
    return proven ? R"({"status": "verified", "best": )" + claimed + R"(, "rank": 1})"
                  : R"({"status": "refused", "reason": "the replay does not prove the score"})";
  }

  std::filesystem::path work_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_, verifying_;
  std::mutex mutex_;
  std::string verdict_;  // empty while the replay plays
};

// The whole way: a signed-in bot plays a challenge, the game sends its replay, and that replay,
// played by another game on a fresh data directory, proves the score the game claimed.
using DailyEndToEndTest = HostileRunTest;

TEST_F(DailyEndToEndTest, ASignedInChallengeRunIsSentWithAReplayThatProvesItsScore) {
  MiniVerifier verifier(dir_);
  const std::string data = (dir_ / "player").string();
  const Exit signIn = Await(Start({"--headless", "--seconds", "3", "--data-dir", data, "--leaderboard", verifier.url(),
                                   "--page", "leaderboard", "--player-name", "Ada"},
                                  dir_ / "in.out", dir_ / "in.err"),
                            std::chrono::seconds(60));
  ASSERT_EQ(signIn.status, 0) << Text(dir_ / "in.err");
  const Exit run = Await(Start({"--headless", "--bot", "--daily-date", "2027-01-02", "--data-dir", data, "--leaderboard",
                                verifier.url(), "--report", (dir_ / "run.json").string()},
                               dir_ / "run.out", dir_ / "run.err"),
                         std::chrono::seconds(120));
  ASSERT_EQ(run.status, 0) << Text(dir_ / "run.err");
  const nlohmann::json report = nlohmann::json::parse(Text(dir_ / "run.json"));
  EXPECT_EQ(report["verified"], true) << Text(dir_ / "run.err") << Text(dir_ / "verify.out") << Text(dir_ / "verify.err");
  EXPECT_EQ(report["board"], "daily-2027-01-02");
  EXPECT_EQ(report["run_over"], true);
  EXPECT_EQ(verifier.board, "daily-2027-01-02");
  EXPECT_EQ(verifier.claimed, std::to_string(report["score"].get<int>()));
  ASSERT_TRUE(verifier.replayed.is_object());
  EXPECT_EQ(verifier.replayed["state_hash"], report["state_hash"]) << "the replay ends where the run did";
  EXPECT_EQ(verifier.replayed["frames"], report["frames"]);
}

}  // namespace
}  // namespace korvane
