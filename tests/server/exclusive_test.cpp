// One service per port and one per SQLite file: a second one exits 2 with one line instead of
// splitting the clients or the ranks with the first; a restart right after a stop still works.
#include <gtest/gtest.h>
#include <signal.h>

#include "server/client.h"
#include "server/local_services.h"

namespace korvane::leaderboard {
namespace {

struct Second {
  const char* what;
  bool samePort;
  bool sameFile;
  std::string says;
};

TEST(Exclusive, ASecondServiceOnATakenPortOrFileExitsWithTwoAndOneLine) {
  TempDir dir;
  const std::string db = "sqlite:" + (dir.path() / "lb.db").string();
  LeaderboardProcess first(db);
  const Second cases[] = {
      {"same port", true, false, "is in use by another process"},
      {"same file", false, true, "another korvane-leaderboard uses"},
      {"same file through a link", false, true, "another korvane-leaderboard uses"},
  };
  std::filesystem::create_symlink(dir.path() / "lb.db", dir.path() / "link.db");
  for (const Second& c : cases) {
    const std::string file = std::string(c.what).find("link") != std::string::npos ? "link.db" : "lb.db";
    ChildProcess second({KORVANE_LEADERBOARD_BINARY, "--port", c.samePort ? std::to_string(first.port()) : "0",
                         "--db", c.sameFile ? "sqlite:" + (dir.path() / file).string() : "sqlite:" + (dir.path() / "other.db").string()},
                        true);
    std::optional<std::string> line = second.ReadLine(std::chrono::seconds(10));
    ASSERT_TRUE(line.has_value()) << c.what;
    if (line->find("listening") != std::string::npos) {
      ADD_FAILURE() << c.what << ": a second service started: " << *line;
      continue;  // killed as it goes
    }
    EXPECT_EQ(second.Wait(), 2) << c.what;
    EXPECT_NE(line->find(c.says), std::string::npos) << c.what << ": " << *line;
    EXPECT_FALSE(second.ReadLine(std::chrono::milliseconds(100)).has_value()) << c.what << ": more than one line";
  }
  // The first still answers for its own players.
  Client client("127.0.0.1", first.port());
  EXPECT_EQ(client.SignIn("first").status, 201);
}

TEST(Exclusive, ARestartRightAfterAStopTakesThePortAndTheFileAgain) {
  TempDir dir;
  const std::string db = "sqlite:" + (dir.path() / "lb.db").string();
  int port = 0;
  std::string token;
  {
    LeaderboardProcess first(db);
    port = first.port();
    Client client("127.0.0.1", port);
    token = client.SignIn("again").body.value("token", "");
    ASSERT_EQ(client.Submit("main", token, 9).status, 200);  // a connection left in TIME_WAIT
    first.process().Signal(SIGTERM);
    ASSERT_EQ(first.process().Wait(), 0);
  }
  ChildProcess again({KORVANE_LEADERBOARD_BINARY, "--port", std::to_string(port), "--db", db}, true);
  std::optional<std::string> line = again.ReadLine(std::chrono::seconds(10));
  ASSERT_TRUE(line.has_value());
  EXPECT_NE(line->find("listening on http://127.0.0.1:" + std::to_string(port)), std::string::npos) << *line;
  EXPECT_EQ(Client("127.0.0.1", port).Submit("main", token, 1).body.value("best", 0), 9);
}

}  // namespace
}  // namespace korvane::leaderboard
