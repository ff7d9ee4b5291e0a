#include "services/network_game_service.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/atomic_file.h"
#include "platform/services/http_client.h"
#include "server/local_services.h"
#include "support/fake_http_server.h"
#include "support/hostile_http_server.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

struct Calls {
  static ServiceResult SignIn(GameService& s, const std::string& name) {
    ServiceResult out{false, "no answer"};
    s.SignIn(name, [&](const ServiceResult& r) { out = r; });
    s.Drain();
    return out;
  }
  static ServiceResult Submit(GameService& s, int64_t score, const std::string& board = "main") {
    ServiceResult out{false, "no answer"};
    s.SubmitScore(board, score, 0, [&](const ServiceResult& r) { out = r; });
    s.Drain();
    return out;
  }
  static ServiceResult Load(GameService& s, LeaderboardPage& page) {
    ServiceResult out{false, "no answer"};
    s.LoadLeaderboard("main", 50, [&](const ServiceResult& r, const LeaderboardPage& p) {
      out = r;
      page = p;
    });
    s.Drain();
    return out;
  }
};

class NetworkGameServiceTest : public test::TempDataDirTest, public Calls {
 protected:
  std::filesystem::path tokenFile() const { return dir_ / kLeaderboardTokenFile; }
};

TEST_F(NetworkGameServiceTest, SignsInSubmitsAndReadsTheBoardOfARealService) {
  leaderboard::TempDir serverDir;
  leaderboard::LeaderboardProcess server("sqlite:" + (serverDir.path() / "lb.db").string());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  {
    NetworkGameService service(url, tokenFile());
    ServiceResult first = SignIn(service, "");
    EXPECT_TRUE(first.needsName) << first.error;
    ASSERT_TRUE(SignIn(service, "Ada").ok);
    EXPECT_EQ(service.PlayerName(), "Ada");
    for (int64_t score : {120, 40}) ASSERT_TRUE(Submit(service, score).ok);

    LeaderboardPage page;
    ServiceResult loaded = Load(service, page);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(page.top.size(), 1u);
    EXPECT_EQ(page.top[0].name, "Ada");
    EXPECT_EQ(page.top[0].score, 120);
    EXPECT_EQ(page.ownRank, 1);
    EXPECT_EQ(page.ownBest, 120);
  }
  // The token is a secret of the data directory: its owner's alone, and named in no error.
  struct stat st {};
  ASSERT_EQ(::stat(tokenFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  NetworkGameService again(url, tokenFile());
  ASSERT_TRUE(SignIn(again, "").ok) << "the stored token signs in without a name";
  EXPECT_EQ(again.PlayerName(), "Ada");
  ASSERT_TRUE(Submit(again, 500).ok);
  LeaderboardPage page;
  ASSERT_TRUE(Load(again, page).ok);
  ASSERT_EQ(page.top.size(), 1u) << "the same player, not a new one";
  EXPECT_EQ(page.top[0].score, 500);

  ServiceResult badBoard = Submit(again, 1, "no/such board");
  EXPECT_FALSE(badBoard.ok);
}

using FakeServer = test::FakeHttpServer;

TEST_F(NetworkGameServiceTest, BadAnswersAreClearErrorsAndSignInNobody) {
  struct Case {
    int status;
    const char* body;
    const char* expected;  // in the error
  };
  const Case cases[] = {
      {500, R"({"error": "internal error"})", "answered 500: internal error"},
      {503, "<html>busy</html>", "answered 503"},
      {201, "not json at all", "malformed answer"},
      {201, R"({"player_id": "../../etc", "token": "t"})", "malformed answer"},
      {201, R"({"player_id": 7})", "malformed answer"},
      {400, R"({"error": "\"name\" is empty"})", "answered 400: \"name\" is empty"},
  };
  for (const Case& c : cases) {
    FakeServer fake(c.status, c.body);
    NetworkGameService service(fake.url(), tokenFile());
    ServiceResult r = SignIn(service, "Ada");
    EXPECT_FALSE(r.ok) << c.body;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    EXPECT_FALSE(service.IsSignedIn());
    LeaderboardPage page;
    EXPECT_FALSE(Load(service, page).ok) << c.body;
    EXPECT_TRUE(page.top.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(tokenFile())) << "no failed sign-in leaves a token";
}

// An answer of the wrong types is no success: the score's best and rank are whole numbers.
TEST_F(NetworkGameServiceTest, AMistypedScoreAnswerIsAFailureNotASuccess) {
  struct Case {
    const char* body;
    bool ok;
  };
  const Case cases[] = {
      {R"({"best": 5, "rank": 1})", true},
      {R"({"best": "5", "rank": -1e308})", false},
      {R"({"best": 5})", false},
      {R"({"best": 5, "rank": 0})", false},
      {R"({"best": 5.5, "rank": 1})", false},
      {R"({"best": 5, "rank": 1.0})", false},
      {R"({"best": -1, "rank": 1})", false},
      {R"({"best": 18446744073709551615, "rank": 1})", false},
      {R"({"best": 5, "rank": "1"})", false},
      {R"([5, 1])", false},
  };
  for (const Case& c : cases) {
    FakeServer fake([&c](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/v1/players") {
        res.status = 201;
        res.set_content(R"({"player_id": "0123456789abcdef0123456789abcdef", "token": "t"})", "application/json");
      } else {
        res.status = 200;
        res.set_content(c.body, "application/json");
      }
    });
    NetworkGameService service(fake.url(), tokenFile());
    ASSERT_TRUE(SignIn(service, "Ada").ok);
    ServiceResult r = Submit(service, 5);
    EXPECT_EQ(r.ok, c.ok) << c.body << ": " << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find("malformed answer to a score"), std::string::npos) << r.error;
    }
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

// What went wrong is named: a server that trickles is cut at the request's deadline, a gigabyte
// is refused as it arrives, garbage and a closed connection are not "no answer in time".
TEST_F(NetworkGameServiceTest, AHostileServerIsNamedForWhatItDid) {
  using Mode = test::HostileHttpServer::Mode;
  struct Case {
    Mode mode;
    const char* expected;
  };
  const Case cases[] = {
      {Mode::Garbage, "no HTTP"},
      {Mode::Close, "the connection closed without an HTTP answer"},
      {Mode::HugeLength, "the answer is larger than the 1 MiB allowed"},
      {Mode::HugeChunked, "the answer is larger than the 1 MiB allowed"},
      {Mode::Trickle, "no whole answer within 10 s"},
  };
  for (const Case& c : cases) {
    test::HostileHttpServer server(c.mode);
    NetworkGameService service(server.url(), tokenFile());
    ServiceResult r = SignIn(service, "Ada");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("within the time allowed"), std::string::npos) << r.error;
  }
}

// A challenge's top entries name their players, and a player's replay downloads with the
// replay's cap, far past the 1 MiB of a JSON answer; anything past the cap is refused as it
// comes, and an id of the wrong form never reaches a request path.
TEST_F(NetworkGameServiceTest, AReplayDownloadsUpToItsCapAndThePlayerIdsAreChecked) {
  constexpr size_t kCap = size_t{4} << 20;
  constexpr const char* kId = "0123456789abcdef0123456789abcdef";
  std::string replay(size_t{2} << 20, '\0');  // binary, and larger than any JSON answer may be
  for (size_t i = 0; i < replay.size(); ++i) replay[i] = static_cast<char>(i * 7);
  std::string topBody = std::string(R"({"entries": [{"rank": 1, "name": "Ada", "score": 9, "player_id": ")") + kId + R"("}]})";
  FakeServer fake([&](const httplib::Request& req, httplib::Response& res) {
    res.status = 200;
    if (req.path == "/v1/leaderboards/daily-2027-01-02/replays/" + std::string(kId))
      res.set_content(replay, "application/x-korvane-replay");
    else if (req.path.find("/replays/ffffffffffffffffffffffffffffffff") != std::string::npos)
      res.set_content(std::string(kCap + 1, 'x'), "application/x-korvane-replay");
    else if (req.path.find("/replays/") != std::string::npos) {
      res.status = 404;
      res.set_content(R"({"error": "no verified run"})", "application/json");
    } else
      res.set_content(topBody, "application/json");
  });
  NetworkGameService service(fake.url(), tokenFile());
  LeaderboardPage page;
  ASSERT_TRUE(Load(service, page).ok);
  ASSERT_EQ(page.top.size(), 1u);
  EXPECT_EQ(page.top[0].playerId, kId);

  auto download = [&](const std::string& id) {
    std::pair<ServiceResult, std::string> out{{false, "no answer"}, ""};
    service.DownloadReplay("daily-2027-01-02", id, kCap, [&](const ServiceResult& r, const std::string& bytes) {
      out = {r, bytes};
    });
    service.Drain();
    return out;
  };
  auto [ok, bytes] = download(kId);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(bytes, replay);
  auto [large, none] = download("ffffffffffffffffffffffffffffffff");
  EXPECT_FALSE(large.ok);
  EXPECT_TRUE(large.tooLarge) << large.error;
  EXPECT_NE(large.error.find("larger than the 4 MiB allowed"), std::string::npos) << large.error;
  EXPECT_TRUE(none.empty());
  auto [missing, nothing] = download("00000000000000000000000000000000");
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.tooLarge);
  EXPECT_NE(missing.error.find("answered 404: no verified run"), std::string::npos) << missing.error;
  EXPECT_FALSE(download("../../etc/passwd").first.ok) << "an id of the wrong form is no request";

  for (const char* id : {R"("../x")", "7", R"("0123456789ABCDEF0123456789ABCDEF")"}) {
    topBody = std::string(R"({"entries": [{"rank": 1, "name": "Ada", "score": 9, "player_id": )") + id + "}]}";
    EXPECT_FALSE(Load(service, page).ok) << id;
  }
}

// A server that announces or sends more than the replay's cap is cut off as it arrives.
TEST_F(NetworkGameServiceTest, AHostileReplayDownloadIsRefusedAsItArrives) {
  using Mode = test::HostileHttpServer::Mode;
  for (Mode mode : {Mode::HugeLength, Mode::HugeChunked}) {
    test::HostileHttpServer server(mode);
    NetworkGameService service(server.url(), tokenFile());
    ServiceResult result{true, ""};
    service.DownloadReplay("daily-2027-01-02", "0123456789abcdef0123456789abcdef", size_t{2} << 20,
                           [&](const ServiceResult& r, const std::string&) { result = r; });
    service.Drain();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.tooLarge) << result.error;
  }
}

// At the end of a run the game waits a bounded time for an answer, then leaves the request
// behind: a service that trickles does not hold the exit.
TEST_F(NetworkGameServiceTest, TheEndLeavesARequestThatTricklesBehind) {
  test::HostileHttpServer server(test::HostileHttpServer::Mode::Trickle);
  bool answered = false;
  const auto start = std::chrono::steady_clock::now();
  {
    NetworkGameService service(server.url(), tokenFile());
    service.SignIn("Ada", [&answered](const ServiceResult&) { answered = true; });
    while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(service.DrainFor(std::chrono::milliseconds(300)));
  }
  EXPECT_FALSE(answered);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(Http::kRequestSeconds))
      << "the service went without waiting for the trickle to end";
}

TEST_F(NetworkGameServiceTest, AServerThatIsNotThereIsAClearError) {
  // A port that was free a moment ago, and that nothing listens on now.
  int port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length), 0);
    port = ntohs(at.sin_port);
    ::close(fd);
  }
  NetworkGameService service("http://127.0.0.1:" + std::to_string(port), tokenFile());
  ServiceResult r = SignIn(service, "Ada");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot reach http://127.0.0.1:"), std::string::npos) << r.error;
}

TEST_F(NetworkGameServiceTest, AStoredTokenTheServiceDoesNotKnowSignsOutAtTheFirstScore) {
  leaderboard::TempDir serverDir;
  leaderboard::LeaderboardProcess server("sqlite:" + (serverDir.path() / "lb.db").string());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string forged = R"({"players": {")" + url +
                             R"(": {"player_id": "0123456789abcdef0123456789abcdef", "name": "Eve", "token": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}})";
  ASSERT_TRUE(WriteFileAtomically(tokenFile(), forged));
  NetworkGameService service(url, tokenFile());
  ASSERT_TRUE(SignIn(service, "").ok);
  ServiceResult r = Submit(service, 10);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("401"), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find("AAAAAAAA"), std::string::npos) << "the token is in no error";
  EXPECT_FALSE(service.IsSignedIn());
}

}  // namespace
}  // namespace korvane
