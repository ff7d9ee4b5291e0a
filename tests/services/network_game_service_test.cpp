/*
 * Drives the network game service over HTTP against three kinds of server: a real leaderboard
 * process, a fake that gives scripted answers, and a hostile one that breaks the protocol or
 * stalls. The tests follow a player from sign-in, which stores a token in a file, through scores,
 * board pages and replay downloads to challenge runs, which are uploaded and then polled until a
 * settled status. Callbacks arrive while the service is drained or polled, so the helpers do that
 * before they return. Wrong answers have to end in an error that names the cause, without a false
 * sign-in, score or rank.
 */
#include "services/network_game_service.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/services/http_client.h"
#include "server/local_services.h"
#include "support/fake_http_server.h"
#include "support/hostile_http_server.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// Turns the callback calls into plain ones: start, drain, return. The result begins as a failure,
// so a callback that never comes reads as "no answer". The callbacks write to locals by reference,
// so the drain has to come before the return.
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
      // The caller's page is overwritten by whatever the callback brings, on failure too, so a
      // page can be reused from one load to the next.
      page = p;
    });
    s.Drain();
    return out;
  }
};

class NetworkGameServiceTest : public test::TempDataDirTest, public Calls {
 protected:
  // Every service a test builds on this path shares the stored token; that is how a second one
  // signs in without a name.
  std::filesystem::path tokenFile() const { return dir_ / kLeaderboardTokenFile; }
};

TEST_F(NetworkGameServiceTest, SignsInSubmitsAndReadsTheBoardOfARealService) {
  leaderboard::TempDir serverDir;
  // Declared after its directory, so the process is gone before the directory with its database is
  // removed.
  leaderboard::LeaderboardProcess server("sqlite:" + (serverDir.path() / "lb.db").string());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  {
    // This service ends with the inner scope, so the one built later on the same file has nothing
    // but the stored token to go by.
    NetworkGameService service(url, tokenFile());
    ServiceResult first = SignIn(service, "");
    EXPECT_TRUE(first.needsName) << first.error;
    ASSERT_TRUE(SignIn(service, "Ada").ok);
    EXPECT_EQ(service.PlayerName(), "Ada");
    // The weaker score comes second, so a board that kept the latest instead of the best would
    // show 40.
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
  // The mask drops the file type bits; what remains has to be read and write for the owner and
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  NetworkGameService again(url, tokenFile());
  ASSERT_TRUE(SignIn(again, "").ok) << "the stored token signs in without a name";
  EXPECT_EQ(again.PlayerName(), "Ada");
  ASSERT_TRUE(Submit(again, 500).ok);
  LeaderboardPage page;
  ASSERT_TRUE(Load(again, page).ok);
  ASSERT_EQ(page.top.size(), 1u) << "the same player, not a new one";
  EXPECT_EQ(page.top[0].score, 500);

  // The slash and the space do not belong in a board's name; the call has to report a failure and
  // not pass as a stored score.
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
  // An error status is quoted together with the body's error text when the body is JSON that has
  // one, and by its number alone otherwise. A 201 is not enough for success: the id must be a
  // string of the right form, so a path or the number 7 is malformed.
  const Case cases[] = {
      {500, R"({"error": "internal error"})", "answered 500: internal error"},
      {503, "<html>busy</html>", "answered 503"},
      {201, "not json at all", "malformed answer"},
      {201, R"({"player_id": "../../etc", "token": "t"})", "malformed answer"},
      {201, R"({"player_id": 7})", "malformed answer"},
      {400, R"({"error": "\"name\" is empty"})", "answered 400: \"name\" is empty"},
  };
  // Each case gets a new server and service but the same token file, so the single check after the
  // loop covers all the sign-ins.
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
  // Only a best of zero or more and a rank of at least 1, both written as integers, pass. 1.0 is
  // refused although its value is whole, because JSON reads it as a floating-point number.
  // 18446744073709551615 is the largest unsigned 64-bit value and does not fit the signed score.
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
    // Sign-in gets a proper answer and every other path the body of the case, so a failure can
    // only come from the answer to the score.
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
    // Errors stay on one line, whatever the server sent.
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

// A request's base limit of one second instead of the game's ten, for the test it is made in.
struct OneSecondRequests {
  // The limit belongs to Http as a whole, so it has to be put back for the tests that follow. The
  // destructor restores the game's constant and not the value it found, so these guards are not
  // meant to be nested.
  OneSecondRequests() { Http::SetRequestSeconds(1); }
  ~OneSecondRequests() { Http::SetRequestSeconds(Http::kRequestSeconds); }
};

// What went wrong is named: a server that trickles is cut at the request's deadline, a gigabyte
// is refused as it arrives, garbage and a closed connection are not "no answer in time".
TEST_F(NetworkGameServiceTest, AHostileServerIsNamedForWhatItDid) {
  using Mode = test::HostileHttpServer::Mode;
  struct Case {
    Mode mode;
    const char* expected;
  };
  // The two huge answers need different checks: one announces its size up front, while a chunked
  // answer has no total and has to be counted as it comes in. Trickle expects "1 s" because of the
  // guard below.
  const Case cases[] = {
      {Mode::Garbage, "no HTTP"},
      {Mode::Close, "the connection closed without an HTTP answer"},
      {Mode::HugeLength, "the answer is larger than the 1 MiB allowed"},
      {Mode::HugeChunked, "the answer is larger than the 1 MiB allowed"},
      {Mode::Trickle, "no whole answer within 1 s"},
  };
  // The trickle is cut at the request's limit: one second here rather than the game's ten.
  const OneSecondRequests limit;
  for (const Case& c : cases) {
    test::HostileHttpServer server(c.mode);
    NetworkGameService service(server.url(), tokenFile());
    ServiceResult r = SignIn(service, "Ada");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    // The general wording about time must not appear even for the trickle, whose message has to
    // give the actual limit.
    EXPECT_EQ(r.error.find("within the time allowed"), std::string::npos) << r.error;
  }
}

// A challenge's top entries name their players, and a player's replay downloads with the
// replay's cap, far past the 1 MiB of a JSON answer; anything past the cap is refused as it
// comes, and an id of the wrong form never reaches a request path.
TEST_F(NetworkGameServiceTest, AReplayDownloadsUpToItsCapAndThePlayerIdsAreChecked) {
  // 4 shifted by 20 bits is 4194304 bytes, the "4 MiB" expected in the error text further down.
  constexpr size_t kCap = size_t{4} << 20;
  constexpr const char* kId = "0123456789abcdef0123456789abcdef";
  std::string replay(size_t{2} << 20, '\0');  // binary, and larger than any JSON answer may be
  // As 7 is odd, the pattern runs through all 256 byte values before it repeats, NUL and line ends
  // included, so a download treated as text or cut short would not compare equal.
  for (size_t i = 0; i < replay.size(); ++i) replay[i] = static_cast<char>(i * 7);
  std::string topBody = std::string(R"({"entries": [{"rank": 1, "name": "Ada", "score": 9, "player_id": ")") + kId + R"("}]})";
  // The handler holds topBody by reference, so the loop at the end of the test can change what the
  // board answers without a new server.
  FakeServer fake([&](const httplib::Request& req, httplib::Response& res) {
    res.status = 200;
    // The order of the branches matters: the two known ids have to be matched before the general
    // "/replays/" test, which answers 404 for all others.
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
  // Nobody signs in during this test: reading a board and downloading a replay work without a
  // player.
  NetworkGameService service(fake.url(), tokenFile());
  LeaderboardPage page;
  ASSERT_TRUE(Load(service, page).ok);
  ASSERT_EQ(page.top.size(), 1u);
  EXPECT_EQ(page.top[0].playerId, kId);

  // Starts as a failure with no bytes, and returns the error and the data together so that both
  // can be checked.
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
  // The server sends 4194305 bytes for this id, one more than the cap. The caller gets tooLarge
  // and none of the bytes, not a shortened replay.
  auto [large, none] = download("ffffffffffffffffffffffffffffffff");
  EXPECT_FALSE(large.ok);
  EXPECT_TRUE(large.tooLarge) << large.error;
  EXPECT_NE(large.error.find("larger than the 4 MiB allowed"), std::string::npos) << large.error;
  EXPECT_TRUE(none.empty());
  // An ordinary refusal leaves tooLarge unset, so a caller can tell a missing replay from one over
  // the cap.
  auto [missing, nothing] = download("00000000000000000000000000000000");
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.tooLarge);
  EXPECT_NE(missing.error.find("answered 404: no verified run"), std::string::npos) << missing.error;
  EXPECT_FALSE(download("../../etc/passwd").first.ok) << "an id of the wrong form is no request";

  // Each entry brings its own quotes, so 7 goes into the body as a JSON number. The last id has
  // the right length but upper-case digits, which are not accepted. One bad id fails the whole
  // page.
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
    // Starts as a success, unlike elsewhere, so the test fails if the callback never comes.
    ServiceResult result{true, ""};
    service.DownloadReplay("daily-2027-01-02", "0123456789abcdef0123456789abcdef", size_t{2} << 20,
                           [&](const ServiceResult& r, const std::string&) { result = r; });
    service.Drain();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.tooLarge) << result.error;
  }
}

// A replay coming down a poor but steady link earns its time as it arrives: it takes three
// times the request's base limit here, and is not cut.
TEST_F(NetworkGameServiceTest, AReplayOnASlowSteadyLinkEarnsItsTime) {
  // Declared first, so the short limit stays in force until the server and the service are gone.
  const OneSecondRequests limit;
  test::HostileHttpServer server(test::HostileHttpServer::Mode::SlowBody);
  NetworkGameService service(server.url(), tokenFile());
  std::pair<ServiceResult, std::string> out{{false, "no answer"}, ""};
  service.DownloadReplay("daily-2027-01-02", "0123456789abcdef0123456789abcdef", size_t{2} << 20,
                         [&](const ServiceResult& r, const std::string& bytes) { out = {r, bytes}; });
  service.Drain();
  ASSERT_TRUE(out.first.ok) << out.first.error;
  // The full count shows that the body arrived to its end and was not merely reported as a
  // success.
  EXPECT_EQ(out.second.size(), test::HostileHttpServer::kSlowBodyBytes);
}

// At the end of a run the game waits a bounded time for an answer, then leaves the request
// behind: a service that trickles does not hold the exit.
TEST_F(NetworkGameServiceTest, TheEndLeavesARequestThatTricklesBehind) {
  test::HostileHttpServer server(test::HostileHttpServer::Mode::Trickle);
  // Declared outside the scope of the service because the callback refers to it, and read only
  // after the service has been destroyed.
  bool answered = false;
  const auto start = std::chrono::steady_clock::now();
  {
    // The service is destroyed at the end of the inner scope, so the time measured from start
    // includes its destructor. A destructor that waited for the request would show in the limit
    // below.
    NetworkGameService service(server.url(), tokenFile());
    service.SignIn("Ada", [&answered](const ServiceResult&) { answered = true; });
    while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above has seen the request reach the server, so it is truly under way. False means
    // that something was still unanswered when the 300 ms were over.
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
    // The socket is bound to learn a port number but never listens, and is closed again, so a
    // later connection to that port finds no one.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one.
    // getsockname then reads back the choice, in network byte order, hence ntohs.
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
  // Written in the token file's own layout, with players keyed by the service's URL, and with an
  // id of the right form, so the file is accepted and only the service can find the token unknown.
  const std::string forged = R"({"players": {")" + url +
                             R"(": {"player_id": "0123456789abcdef0123456789abcdef", "name": "Eve", "token": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}})";
  ASSERT_TRUE(WriteFileAtomically(tokenFile(), forged));
  NetworkGameService service(url, tokenFile());
  // Signing in succeeds although the service has never issued this token, so its validity first
  // shows when a score is sent.
  ASSERT_TRUE(SignIn(service, "").ok);
  ServiceResult r = Submit(service, 10);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("401"), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find("AAAAAAAA"), std::string::npos) << "the token is in no error";
  // The 401 ends the sign-in, so the game does not go on as a player the service does not know.
  EXPECT_FALSE(service.IsSignedIn());
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// An id of 32 lower-case hex digits, used both in the upload's answer and in the path that the
// polls are expected to ask for.
constexpr const char* kRunId = "00112233445566778899aabbccddeeff";
constexpr const char* kSignedIn = R"({"player_id": "0123456789abcdef0123456789abcdef", "token": "t"})";

// A challenge service in miniature: it takes the upload with one answer and gives the run's
// status from a list, one answer a poll (the last one for every poll after), and keeps what it
// was sent.
struct RunServer {
  struct Reply {
    int status;
    std::string body;
  };
  // The default answer to an upload: taken, pending, with the run's id and the path of its status.
  // Tests replace it to make the upload fail.
  Reply upload{202, std::string(R"({"run_id": ")") + kRunId + R"(", "status": "pending", "status_url": "/v1/runs/)" +
                        kRunId + R"("})"};
  // While this is empty, a status request gets the 404 that Answer starts from.
  std::vector<Reply> statuses;
  // What came, read after the service is drained.
  std::mutex mutex;
  // What the latest upload carried; the path stays empty as long as none has come, which a test
  // uses to show that nothing was sent.
  std::string uploadPath, score, authorization, contentType, body;
  std::vector<std::string> polled;

  // The returned handler keeps a pointer to this object, so a RunServer has to be declared before
  // the FakeServer that uses it and outlive it. Requests are handled on the server's threads,
  // which is why each one takes the lock.
  FakeServer::Answer Answer() {
    return [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      Reply reply{404, R"({"error": "no such path"})"};
      if (req.path == "/v1/players") {
        reply = {201, kSignedIn};
      } else if (req.method == "POST") {
        // Apart from sign-in, any POST counts as the upload, whatever its path; the test compares
        // the recorded path itself.
        uploadPath = req.path;
        score = req.get_param_value("score");
        authorization = req.get_header_value("Authorization");
        contentType = req.get_header_value("Content-Type");
        body = req.body;
        reply = upload;
      } else if (!statuses.empty()) {
        polled.push_back(req.path);
        // The poll is recorded first, so its count selects the answer. With three statuses the
        // first poll takes index min(1, 3) - 1 = 0 and a fifth min(5, 3) - 1 = 2, the last one.
        // The branch's check for an empty list keeps the subtraction from wrapping.
        reply = statuses[std::min(polled.size(), statuses.size()) - 1];
      }
      res.status = reply.status;
      res.set_content(reply.body, "application/json");
    };
  }
};

class ChallengeRunTest : public NetworkGameServiceTest {
 protected:
  // Sends the run and polls until the service's last word, as the game's frames would.
  std::vector<RunStatus> Send(NetworkGameService& service, const std::string& replay, int64_t score = 1435,
                              NetworkGameService::RunPolling polling = {std::chrono::milliseconds(10),
                                                                        std::chrono::milliseconds(5000)}) {
    // Set before the run is sent. The second duration bounds how long the run is followed, which a
    // test shortens to 300 ms.
    service.SetRunPolling(polling);
    std::vector<RunStatus> seen;
    // Keeps every status in the order it was reported, so tests can check how often the service
    // spoke as well as its last word.
    service.SubmitRun("daily-2027-01-02", score, replay, [&](const RunStatus& s) { seen.push_back(s); });
    // A stop for the test itself: a service that never settles fails the checks after 20 seconds
    // instead of hanging the suite.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((seen.empty() || !seen.back().settled) && std::chrono::steady_clock::now() < giveUp) {
      service.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return seen;
  }
};

TEST_F(ChallengeRunTest, TheReplayGoesAsItIsAndTheRunIsFollowedToItsRank) {
  RunServer run;
  // Two polls still find the run pending and the third brings the verdict.
  run.statuses = {{200, R"({"status": "pending"})"}, {200, R"({"status": "pending"})"},
                  {200, R"({"status": "verified", "best": 2000, "rank": 3})"}};
  FakeServer fake(run.Answer());
  NetworkGameService service(fake.url(), tokenFile());
  ASSERT_TRUE(SignIn(service, "Ada").ok);
  // Bytes a text body would spoil: a NUL, a CR LF, bytes that are no UTF-8.
  const std::string replay("KREC\x01\x00\r\n\xff\xfe rest", 15);
  const std::vector<RunStatus> seen = Send(service, replay);

  // The upload's answer and two polls all say pending, yet that is reported once; only the change
  // to verified brings a second callback.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].state, RunStatus::State::Pending);
  EXPECT_FALSE(seen[0].settled);
  EXPECT_EQ(seen[1].state, RunStatus::State::Verified);
  EXPECT_TRUE(seen[1].settled);
  EXPECT_EQ(seen[1].best, 2000);
  EXPECT_EQ(seen[1].rank, 3);
  // The recorded fields are written on the server's threads, so they are read under the same lock.
  std::lock_guard lock(run.mutex);
  EXPECT_EQ(run.uploadPath, "/v1/leaderboards/daily-2027-01-02/runs");
  EXPECT_EQ(run.score, "1435");
  // The token is the one that kSignedIn handed out at sign-in.
  EXPECT_EQ(run.authorization, "Bearer t");
  EXPECT_EQ(run.contentType, "application/x-korvane-replay");
  // All 15 bytes have to match. The string was built with its length given because a plain C
  // string would have ended at the NUL, after five bytes.
  EXPECT_EQ(run.body, replay);
  ASSERT_EQ(run.polled.size(), 3u) << "asked until the answer came, and no more";
  EXPECT_EQ(run.polled[0], std::string("/v1/runs/") + kRunId);
}

// Refusals and hostile answers: each ends the run's status with a clear reason, never a rank
// the service did not give in the right form.
TEST_F(ChallengeRunTest, RefusalsAndBadAnswersEndTheRunWithTheirReason) {
  using State = RunStatus::State;
  struct Case {
    // Used only together with uploadBody; without one, the default 202 of RunServer stands.
    int uploadStatus;
    const char* uploadBody;  // none: the upload is taken
    // The answers to the polls, in order; empty where the upload's answer already ends the run.
    std::vector<std::pair<int, const char*>> statuses;
    State state;
    const char* reason;  // in the reason
  };
  // A 400, 404 or 413 for the upload is a decision about the run and gives Refused, even when the
  // body is not JSON. A 503 or an answer of the wrong form says nothing about the run and gives
  // Failed. While polling, a 404 ends the run as Failed, but a 502 is asked again. A refusal
  // without a reason is itself malformed.
  const std::vector<Case> cases = {
      {202, nullptr, {{200, R"({"status": "refused", "reason": "the replay plays to 412, not the claimed 413"})"}},
       State::Refused, "the replay plays to 412, not the claimed 413"},
      {413, R"({"error": "the replay is larger than allowed"})", {}, State::Refused,
       "answered 413: the replay is larger than allowed"},
      {404, R"({"error": "a challenge of another day"})", {}, State::Refused, "answered 404"},
      {400, "no json", {}, State::Refused, "answered 400"},
      {503, "busy", {}, State::Failed, "answered 503"},
      {202, R"({"run_id": "../../v1/admin", "status": "pending", "status_url": "/v1/runs/x"})", {}, State::Failed,
       "malformed answer to a run"},
      {202, R"({"run_id": "00112233445566778899aabbccddeeff", "status": "verified", "status_url": "/"})", {},
       State::Failed, "malformed answer to a run"},
      {202, "[]", {}, State::Failed, "malformed answer to a run"},
      {202, nullptr, {{200, R"({"status": "verified", "best": 5, "rank": 0})"}}, State::Failed,
       "malformed answer to a run's status"},
      {202, nullptr, {{200, R"({"status": "verified", "best": "5", "rank": 1})"}}, State::Failed,
       "malformed answer to a run's status"},
      {202, nullptr, {{200, R"({"status": "refused"})"}}, State::Failed, "malformed answer to a run's status"},
      {202, nullptr, {{200, R"({"status": "accepted"})"}}, State::Failed, "malformed answer to a run's status"},
      {202, nullptr, {{404, R"({"error": "no such run"})"}}, State::Failed, "does not know the run"},
      // A service down for a moment is asked again.
      {202, nullptr, {{502, "down"}, {200, R"({"status": "verified", "best": 7, "rank": 1})"}}, State::Verified, ""},
  };
  for (const Case& c : cases) {
    RunServer run;
    if (c.uploadBody) run.upload = {c.uploadStatus, c.uploadBody};
    for (auto [status, body] : c.statuses) run.statuses.push_back({status, body});
    FakeServer fake(run.Answer());
    NetworkGameService service(fake.url(), tokenFile());
    ASSERT_TRUE(SignIn(service, "Ada").ok);
    const std::vector<RunStatus> seen = Send(service, "KREC");
    // Names the failing case in the test's output by its upload answer and, where there is one,
    // its last poll answer.
    const std::string what = run.upload.body + (c.statuses.empty() ? "" : std::string(" then ") + c.statuses.back().second);
    ASSERT_FALSE(seen.empty()) << what;
    const RunStatus& last = seen.back();
    EXPECT_TRUE(last.settled) << what;
    EXPECT_EQ(last.state, c.state) << what;
    EXPECT_NE(last.reason.find(c.reason), std::string::npos) << last.reason;
    EXPECT_EQ(last.reason.find('\n'), std::string::npos);
    if (c.state != State::Verified) {
      EXPECT_EQ(last.rank, 0) << what;
    }
  }
}

TEST_F(ChallengeRunTest, AServiceThatNeverAnswersLeavesTheRunPendingInBoundedTime) {
  RunServer run;
  // The last status is repeated, so this single entry keeps the run pending for every poll.
  run.statuses = {{200, R"({"status": "pending"})"}};
  FakeServer fake(run.Answer());
  NetworkGameService service(fake.url(), tokenFile());
  ASSERT_TRUE(SignIn(service, "Ada").ok);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<RunStatus> seen =
      Send(service, "KREC", 5, {std::chrono::milliseconds(10), std::chrono::milliseconds(300)});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().state, RunStatus::State::Pending);
  // Settled means that no more word will come, not that the run was decided: here it goes together
  // with Pending once the 300 ms are over.
  EXPECT_TRUE(seen.back().settled);
  // Well under the 20 seconds after which Send gives up, so the service's own limit ended the
  // wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::lock_guard lock(run.mutex);
  // The service has to ask again within its time, not give up after one pending answer.
  EXPECT_GE(run.polled.size(), 2u);
}

TEST_F(ChallengeRunTest, ATokenTheServiceDoesNotKnowSignsOutAndOnlySignedInPlayersSend) {
  RunServer run;
  // Only the upload is answered with 401. Sign-in has its own branch in RunServer and still
  // succeeds.
  run.upload = {401, R"({"error": "unknown token"})"};
  FakeServer fake(run.Answer());
  NetworkGameService service(fake.url(), tokenFile());
  const std::vector<RunStatus> signedOut = Send(service, "KREC");
  // One report and no polling: without a player the run fails at once, already settled.
  ASSERT_EQ(signedOut.size(), 1u);
  EXPECT_EQ(signedOut[0].state, RunStatus::State::Failed);
  {
    // The inner scope gives the lock back before the next requests; held any longer, it would
    // block the server's handler and with it the sign-in.
    std::lock_guard lock(run.mutex);
    EXPECT_TRUE(run.uploadPath.empty()) << "nothing is sent without a player";
  }
  ASSERT_TRUE(SignIn(service, "Ada").ok);
  const std::vector<RunStatus> refused = Send(service, "KREC");
  ASSERT_EQ(refused.size(), 1u);
  // An unknown token counts as a refusal of the run, like the other 4xx answers to an upload, and
  // signs the player out as well.
  EXPECT_EQ(refused[0].state, RunStatus::State::Refused);
  EXPECT_FALSE(service.IsSignedIn());
}

}  // namespace
}  // namespace korvane
