/*
 * Tests the HTTP leaderboard client against three kinds of peer: a real server process, an
 * in-process server with one canned reply, and a port where nothing listens. The helpers in Calls
 * turn each callback request into a plain call by draining the service before they return.
 * Identity passes between service objects through the token file: a sign-in with a name writes it,
 * and a later sign-in with an empty name uses it. A token the server rejects comes to light at the
 * first score, not at sign-in.
 */
#include "services/network_game_service.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/core/atomic_file.h"
#include "server/local_services.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// Static helpers in a base class, so that the fixture's tests can call them unqualified. Their
// callbacks write to locals and arguments by reference, which is sound only because Drain runs
// them before the helper returns.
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
  // Declared before the server, so it is destroyed after it: the process is gone before its
  // database directory is removed.
  leaderboard::TempDir serverDir;
  leaderboard::LeaderboardProcess server("sqlite:" + (serverDir.path() / "lb.db").string());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  {
    NetworkGameService service(url, tokenFile());
    // With no token stored yet, an empty name cannot sign in, and the answer asks for one.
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
    // Of 120 and 40 the board keeps the better, in a single line for the player.
    EXPECT_EQ(page.top[0].score, 120);
    EXPECT_EQ(page.ownRank, 1);
    EXPECT_EQ(page.ownBest, 120);
  }
  // The token is a secret of the data directory: its owner's alone, and named in no error.
  struct stat st {};
  ASSERT_EQ(::stat(tokenFile().c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type; 0600 is read and write for the
  // owner and nothing for others.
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

// A server that answers every call with one fixed reply.
class FakeServer {
 public:
  FakeServer(int status, std::string body) {
    server_.set_logger([](const httplib::Request&, const httplib::Response&) {});
    // Status and body are captured by value, because the handlers run long after the constructor's
    // parameters are gone.
    auto answer = [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    // Binding happens here, not on the thread, so the port is known before url() can be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Listening blocks until stop() is called, so it needs a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FakeServer() {
    // stop() makes the listening call return, so join() can finish. Destroying a thread that is
    // still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(NetworkGameServiceTest, BadAnswersAreClearErrorsAndSignInNobody) {
  struct Case {
    int status;
    const char* body;
    const char* expected;  // in the error
  };
  // An error status is reported with the server's own message when the body is JSON that holds
  // one, and alone otherwise, as for the HTML page. A 201 counts as success only if its content
  // holds up: a player id shaped like a path, or one that is a number, is as malformed as text
  // that is not JSON.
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

TEST_F(NetworkGameServiceTest, AServerThatIsNotThereIsAClearError) {
  // A port that was free a moment ago, and that nothing listens on now.
  int port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port stays zero, which asks the system to pick a free one; getsockname then tells which,
    // in network byte order.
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
  // Entries are keyed by the service's URL, so the file has to be built after the server's port is
  // known.
  const std::string forged = R"({"players": {")" + url +
                             R"(": {"player_id": "0123456789abcdef0123456789abcdef", "name": "Eve", "token": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}})";
  ASSERT_TRUE(WriteFileAtomically(tokenFile(), forged));
  NetworkGameService service(url, tokenFile());
  // The stored entry is enough to sign in, even though this server never issued the token.
  ASSERT_TRUE(SignIn(service, "").ok);
  ServiceResult r = Submit(service, 10);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("401"), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find("AAAAAAAA"), std::string::npos) << "the token is in no error";
  // The rejection also ends the session, so the service no longer counts as signed in with a token
  // that cannot work.
  EXPECT_FALSE(service.IsSignedIn());
}

}  // namespace
}  // namespace korvane
