// The HTTP API end to end, against a real server over each store.
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "server/service_fixture.h"
#include "server/token.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

using Api = ServiceTest;

// Signs in with spaces around the name and expects plain "Ada" back from the player lookup at the
// end, so the server trims names before it stores them. The id is the public key used in lookups,
// while the token is what authorises a submission.
TEST_P(Api, SignInGivesAnIdAndATokenThatPostsScoresKeepingTheBest) {
  Reply r = client().SignIn("  Ada ");
  ASSERT_EQ(r.status, 201) << r.text;
  const std::string id = r.body["player_id"];
  const std::string token = r.body["token"];
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(token.size(), 43u);

  // Each pair is the score sent and the best expected in the answer: 50 is kept, 30 leaves it at
  // 50, 70 raises it, a repeated 70 changes nothing and 0 leaves 70. The rank stays 1 throughout
  // because the board has a single player.
  const std::pair<uint64_t, uint64_t> submissions[] = {{50, 50}, {30, 50}, {70, 70}, {70, 70}, {0, 70}};
  for (auto [score, best] : submissions) {
    Reply s = client().Submit("main", token, score);
    ASSERT_EQ(s.status, 200) << s.text;
    // The whole body is compared, so an extra field in the answer fails the test as surely as a
    // wrong number.
    EXPECT_EQ(s.body, (json{{"best", best}, {"rank", 1}})) << score;
  }
  Reply p = client().Player("main", id);
  ASSERT_EQ(p.status, 200) << p.text;
  EXPECT_EQ(p.body, (json{{"rank", 1}, {"name", "Ada"}, {"best", 70}}));
}

// A player's rank is one more than the number of players with a strictly higher best. Every
// expected rank below follows from that, including those after the two late submissions.
TEST_P(Api, TopIsBestFirstAndEqualBestsShareARank) {
  const std::pair<const char*, uint64_t> players[] = {{"low", 10}, {"tie-a", 30}, {"tie-b", 30}, {"mid", 20}};
  // Filled in the order of the players array, which the later indices rely on: 0 is "low", 1 is
  // "tie-a", 2 is "tie-b" and 3 is "mid".
  std::vector<SignedIn> ids;
  for (auto [name, score] : players) {
    ids.push_back(SignIn(name));
    ASSERT_EQ(client().Submit("ranks", ids.back().token, score).status, 200);
  }
  Reply top = client().Top("ranks", 10);
  ASSERT_EQ(top.status, 200) << top.text;
  const json& entries = top.body["entries"];
  ASSERT_EQ(entries.size(), 4u);
  // Two players at 30 share rank 1, so rank 2 is skipped and the 20 comes third.
  const std::pair<uint64_t, uint64_t> rankAndScore[] = {{1, 30}, {1, 30}, {3, 20}, {4, 10}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i]["rank"], rankAndScore[i].first) << i;
    EXPECT_EQ(entries[i]["score"], rankAndScore[i].second) << i;
  }
  // Only the untied places are checked by name, so this test leaves the order of the two tied
  // players open.
  EXPECT_EQ(entries[2]["name"], "mid");
  EXPECT_EQ(entries[3]["name"], "low");
  EXPECT_EQ(client().Top("ranks", 2).body["entries"].size(), 2u);
  EXPECT_EQ(client().Player("ranks", ids[3].id).body["rank"], 3);
  EXPECT_EQ(client().Player("ranks", ids[1].id).body["rank"], 1);
  // A new best moves a player up past the others, and the answer says where.
  EXPECT_EQ(client().Submit("ranks", ids[0].token, 31).body, (json{{"best", 31}, {"rank", 1}}));
  // With "low" now at 31, one player is ahead of "tie-a", so it drops from 1 to 2. For the same
  // reason "mid" is fourth below: 31, 30 and 30 all beat its 20.
  EXPECT_EQ(client().Player("ranks", ids[1].id).body["rank"], 2);
  // A score that is no new best is answered with the kept best and its rank among the others.
  EXPECT_EQ(client().Submit("ranks", ids[3].token, 5).body, (json{{"best", 20}, {"rank", 4}}));
}

// A token belongs to the player and not to a board, so one sign-in can post to both. A player
// without a score on a board gets 404 there, while the top of a board nobody has posted to is an
// empty list and not an error.
TEST_P(Api, BoardsAreSeparate) {
  SignedIn a = SignIn("a");
  ASSERT_EQ(client().Submit("one", a.token, 5).status, 200);
  EXPECT_EQ(client().Player("two", a.id).status, 404);
  EXPECT_EQ(client().Top("two", 10).body, (json{{"entries", json::array()}}));
  EXPECT_EQ(client().Submit("two", a.token, 1).body, (json{{"best", 1}, {"rank", 1}}));
  EXPECT_EQ(client().Player("one", a.id).body["best"], 5);
}

// The names carry SQL quotes and comment marks, braces with a colon, and multi-byte text. A store
// that pasted them into a statement or changed their encoding would fail to give them back
// unchanged.
TEST_P(Api, NamesAreStoredAndShownLiterally) {
  const std::string names[] = {"'); DROP TABLE scores;--", "\" OR 1=1 --", "{main}:best", "東京 😀 Zoë"};
  uint64_t score = 1;
  // The scores rise from 1 to 4, so there are no ties and the board lists the names in the reverse
  // of their order here.
  for (const std::string& name : names) ASSERT_EQ(client().Submit("lit", SignIn(name).token, score++).status, 200);
  Reply top = client().Top("lit", 10);
  ASSERT_EQ(top.status, 200);
  std::vector<std::string> shown;
  for (const json& e : top.body["entries"]) shown.push_back(e["name"]);
  EXPECT_EQ(shown, (std::vector<std::string>{names[3], names[2], names[1], names[0]}));
}

TEST_P(Api, AScoreNeedsItsPlayersToken) {
  SignedIn a = SignIn("a");
  const std::string unknown = NewToken();
  // In turn: no header at all, a well-formed token that no player holds, the right token under the
  // wrong scheme, the right token with one character too many, and the right token with no scheme.
  const std::vector<httplib::Headers> refused = {
      {},
      {{"Authorization", "Bearer " + unknown}},
      {{"Authorization", "Basic " + a.token}},
      {{"Authorization", "Bearer " + a.token + "x"}},
      {{"Authorization", a.token}},
  };
  for (const httplib::Headers& h : refused) {
    // This body has no "context", which by itself earns a 400 in the bad request test. The
    // expected 401 therefore also requires the token to be checked before the fields.
    Reply r = client().Post("/v1/leaderboards/auth/scores", R"({"score": 9})", h);
    EXPECT_EQ(r.status, 401) << r.text;
    EXPECT_EQ(r.headers.count("WWW-Authenticate"), 1u);
  }
  EXPECT_EQ(client().Top("auth", 10).body["entries"].size(), 0u);
  // The token decides whose score it is: there is no way to name another player.
  SignedIn b = SignIn("b");
  ASSERT_EQ(client().Submit("auth", b.token, 3).status, 200);
  EXPECT_EQ(client().Post("/v1/leaderboards/auth/scores", R"({"score": 9, "player_id": ")" + a.id + "\"}",
                          {{"Authorization", "Bearer " + b.token}}).status, 400);
  EXPECT_EQ(client().Player("auth", a.id).status, 404);
  EXPECT_EQ(client().Player("auth", b.id).body["best"], 3);
}

// One row of the table below. The body is not sent when the method is GET, and "what" only labels
// a failure.
struct BadRequest {
  const char* what;
  const char* method;
  std::string path;
  std::string body;
  int status;
};

TEST_P(Api, BadRequestsGetAShortReasonThatLeaksNothing) {
  SignedIn a = SignIn("a");
  // Wrong scores and boards carry a "context" so that its absence cannot be the cause of their
  // 400. The value past 2^53 is 2^53 + 1, which a double would round down to 2^53. The unknown
  // field has 31 one-byte letters before a two-byte one, so a reason that cut it at 32 bytes would
  // split that character.
  const std::vector<BadRequest> cases = {
      {"body over 4 KiB", "POST", "/v1/players", R"({"name": ")" + std::string(4100, 'x') + "\"}", 413},
      {"body over 4 KiB with a token", "POST", "/v1/leaderboards/main/scores", std::string(5000, ' ') + "{}", 413},
      {"malformed JSON", "POST", "/v1/players", R"({"name": )", 400},
      {"malformed score JSON", "POST", "/v1/leaderboards/main/scores", "{\"score\": 1,,}", 400},
      {"number past a double", "POST", "/v1/leaderboards/main/scores", R"({"score": 1e999})", 400},
      {"unknown field cut inside a character", "POST", "/v1/players", R"({"name": "a", ")" + std::string(31, 'x') + "\xC3\xA4\": 1}", 400},
      {"name too long", "POST", "/v1/players", R"({"name": "abcdefghijklmnopqrstuvwxy"})", 400},
      {"name not a string", "POST", "/v1/players", R"({"name": 12})", 400},
      {"blank name", "POST", "/v1/players", R"({"name": " \t "})", 400},
      {"score past 2^53", "POST", "/v1/leaderboards/main/scores", R"({"score": 9007199254740993, "context": 0})", 400},
      {"negative score", "POST", "/v1/leaderboards/main/scores", R"({"score": -3, "context": 0})", 400},
      {"fractional score", "POST", "/v1/leaderboards/main/scores", R"({"score": 2.5, "context": 0})", 400},
      {"bad board", "POST", "/v1/leaderboards/b%7Bad%7D/scores", R"({"score": 1, "context": 0})", 400},
      {"board ..", "POST", "/v1/leaderboards/../scores", R"({"score": 1, "context": 0})", 400},
      {"board .", "POST", "/v1/leaderboards/./scores", R"({"score": 1, "context": 0})", 400},
      {"top of board ..", "GET", "/v1/leaderboards/../top", "", 400},
      {"score without context", "POST", "/v1/leaderboards/main/scores", R"({"score": 1})", 400},
      {"score given twice", "POST", "/v1/leaderboards/main/scores", R"({"score": 1, "score": 99, "context": 0})", 400},
      {"name given twice", "POST", "/v1/players", R"({"name": "a", "name": "b"})", 400},
      {"board too long", "GET", "/v1/leaderboards/" + std::string(65, 'b') + "/top", "", 400},
      {"limit too large", "GET", "/v1/leaderboards/main/top?limit=101", "", 400},
      {"limit zero", "GET", "/v1/leaderboards/main/top?limit=0", "", 400},
      {"limit not a number", "GET", "/v1/leaderboards/main/top?limit=ten", "", 400},
      {"bad player id", "GET", "/v1/leaderboards/main/players/../../etc", "", 404},
      {"unknown player", "GET", "/v1/leaderboards/main/players/" + std::string(32, 'a'), "", 404},
      {"unknown path", "GET", "/v1/secrets", "", 404},
      {"unknown version", "POST", "/v2/players", R"({"name": "a"})", 404},
      {"path traversal", "GET", "/../../etc/passwd", "", 404},
      {"wrong method", "GET", "/v1/players", "", 404},
  };
  for (const BadRequest& c : cases) {
    // Every case carries a valid token, so a refusal comes from the request itself and never from
    // a missing sign-in.
    const httplib::Headers auth{{"Authorization", "Bearer " + a.token}};
    Reply r = std::string(c.method) == "GET" ? client().Get(c.path, auth) : client().Post(c.path, c.body, auth);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    // This has to stop the test, because value() throws on JSON that is not an object.
    ASSERT_TRUE(r.body.is_object()) << c.what << ": " << r.text;
    const std::string reason = r.body.value("error", "");
    EXPECT_FALSE(reason.empty()) << c.what;
    EXPECT_EQ(r.text.find('\n'), std::string::npos) << c.what;
    // No reason may repeat the caller's token, a temporary path, a source file name, exception
    // text, or the name of a store or of the program.
    for (const std::string& secret : {a.token, std::string("/tmp"), std::string(".cpp"), std::string("exception"),
                                      std::string("sqlite"), std::string("redis"), std::string("korvane")})
      EXPECT_EQ(r.text.find(secret), std::string::npos) << c.what << " leaks '" << secret << "': " << r.text;
  }
  // Nothing of that reached the board, and the server still answers.
  EXPECT_EQ(client().Top("main", 10).body["entries"].size(), 0u);
  EXPECT_EQ(client().Top("..", 10).status, 400);
  EXPECT_EQ(client().Get("/v1/health").status, 200);
  // Minus zero is a score of zero, not a negative one.
  Reply zero = client().Post("/v1/leaderboards/main/scores", R"({"score": -0, "context": -0})",
                             {{"Authorization", "Bearer " + a.token}});
  EXPECT_EQ(zero.status, 200) << zero.text;
  // Rank 1 depends on the board being empty, which was checked just above.
  EXPECT_EQ(zero.body, (json{{"best", 0}, {"rank", 1}}));
}

TEST_P(Api, SubmissionsPastTheRateAreRefusedPerPlayer) {
  StartServer({"--rate", "3"});
  SignedIn a = SignIn("fast");
  SignedIn b = SignIn("calm");
  std::vector<int> statuses;
  for (uint64_t score = 1; score <= 8; ++score) statuses.push_back(client().Submit("rate", a.token, score).status);
  // Three at once are allowed; the rest of a burst this short waits for the bucket.
  EXPECT_EQ(std::vector<int>(statuses.begin(), statuses.begin() + 3), (std::vector<int>{200, 200, 200}));
  // Three of the eight pass at once, so at most five are refused. Asking for only three leaves
  // room for the bucket to refill by up to two while a slow machine sends the burst.
  const auto refused = std::count(statuses.begin(), statuses.end(), 429);
  EXPECT_GE(refused, 3);
  Reply more = client().Submit("rate", a.token, 100);
  // Either answer is acceptable, since the bucket may have refilled by now. Only a refusal has to
  // say when to try again.
  if (more.status == 429) {
    EXPECT_EQ(more.headers.count("Retry-After"), 1u);
  }
  // The second player's first submission passes although the first player has just used up an
  // allowance, so the limit is counted per player.
  EXPECT_EQ(client().Submit("rate", b.token, 1).status, 200);
  // A refused score is not kept.
  const uint64_t best = client().Player("rate", a.id).body["best"];
  EXPECT_LE(best, 8u - static_cast<uint64_t>(refused) + (more.status == 200 ? 100u : 0u));
}

TEST_P(Api, ConcurrentSubmissionsAreAllKept) {
  // The rate is set far above the 200 submissions made here, so that no failure can come from the
  // limiter.
  StartServer({"--rate", "1000000"});
  constexpr int kThreads = 8;
  constexpr uint64_t kEach = 25;
  std::vector<SignedIn> players;
  for (int t = 0; t < kThreads; ++t) players.push_back(SignIn("p" + std::to_string(t)));
  // Each thread writes only its own element, and the elements are read after the joins, so no lock
  // is needed. A vector<bool> would not do, as its elements share bytes.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Client c("127.0.0.1", server_->port());
      for (uint64_t i = 1; i <= kEach; ++i) {
        // Thread 3 sends 103, 203 and so on up to 2503. Each score beats that player's last, so
        // the answer must echo it, and no two players ever share a score.
        Reply r = c.Submit("busy", players[t].token, i * 100 + static_cast<uint64_t>(t));
        if (r.status != 200 || r.body["best"] != i * 100 + static_cast<uint64_t>(t)) ++failures[t];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  Reply top = client().Top("busy", 100);
  ASSERT_EQ(top.body["entries"].size(), static_cast<size_t>(kThreads));
  // The final bests run from 2507 for thread 7 down to 2500 for thread 0, which is why the thread
  // number is counted backwards.
  for (int i = 0; i < kThreads; ++i)
    EXPECT_EQ(top.body["entries"][i]["score"], kEach * 100 + static_cast<uint64_t>(kThreads - 1 - i));
}

TEST_P(Api, HealthSaysOk) {
  Reply r = client().Get("/v1/health");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, (json{{"status", "ok"}}));
}

// A SQLite store stops writing at a file size limit (as at a full disk); Redis refuses writes
// while it lacks the replicas it is told to need.
class Unwritable {
 public:
  // Keeps references to the fixture's own objects, so it must not outlive them. The Redis process
  // is touched only when that backend is under test, as the optional may be empty otherwise.
  Unwritable(Backend backend, LeaderboardProcess& server, std::optional<RedisProcess>& redis, const TempDir& dir)
      : backend_(backend), server_(server), redis_(redis), dir_(dir) {}
  void Set(bool on) {
    if (backend_ == Backend::Redis) {
      // With no replica attached, requiring one makes Redis refuse writes while it still answers
      // reads; requiring none lifts that.
      ASSERT_EQ(redis_->Command({"CONFIG", "SET", "min-replicas-to-write", on ? "1" : "0"}), "+OK");
      return;
    }
    // Something must have been written to the store before this is called, because file_size
    // throws if the write-ahead log does not exist.
    const auto wal = dir_.path() / "leaderboard.db-wal";
    // The soft limit is the log's present size, so the next write that would extend it fails. The
    // hard limit stays unlimited, which lets the soft one be raised again later without
    // privileges.
    const std::string limit = on ? std::to_string(std::filesystem::file_size(wal)) + ":unlimited" : "unlimited";
    // Changes the limit of the running server from outside, so the same process is seen to fail
    // and then recover.
    ChildProcess prlimit({"prlimit", "--pid", std::to_string(server_.process().pid()), "--fsize=" + limit}, true);
    ASSERT_EQ(prlimit.Wait(), 0) << "prlimit failed";
  }

 private:
  Backend backend_;
  LeaderboardProcess& server_;
  std::optional<RedisProcess>& redis_;
  const TempDir& dir_;
};

TEST_P(Api, HealthNamesAStoreThatCannotWriteWhileReadsGoOn) {
  SignedIn a = SignIn("a");
  // Gives the reads below a best to find, and makes sure the SQLite log exists before its size is
  // taken.
  ASSERT_EQ(client().Submit("main", a.token, 5).status, 200);
  Unwritable unwritable(GetParam(), *server_, redis_, dir_);
  unwritable.Set(true);
  // 6 would be a new best and so needs a write. The lookup below still finds 5, which shows that
  // the refused score was not kept.
  EXPECT_EQ(client().Submit("main", a.token, 6).status, 503);
  EXPECT_EQ(client().SignIn("b").status, 503);
  Reply health = client().Get("/v1/health");
  EXPECT_EQ(health.status, 503);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // store's own reason after it free.
  EXPECT_EQ(health.body.value("error", "").rfind("storage cannot write: ", 0), 0u) << health.text;
  EXPECT_EQ(client().Player("main", a.id).body["best"], 5);
  EXPECT_EQ(client().Top("main", 10).status, 200);
  unwritable.Set(false);
  EXPECT_EQ(client().Get("/v1/health").status, 200);
  EXPECT_EQ(client().Submit("main", a.token, 7).body, (json{{"best", 7}, {"rank", 1}}));
}

TEST_P(Api, StopsCleanlyOnSigterm) {
  SignedIn a = SignIn("a");
  ASSERT_EQ(client().Submit("main", a.token, 5).status, 200);
  // An open keep-alive connection does not hold the stop.
  server_->process().Signal(SIGTERM);
  // An exit status of 0 means that the server handled the signal and finished in order.
  EXPECT_EQ(server_->process().Wait(), 0);
  // The new process opens the same store, so finding the 5 again shows that it was kept beyond the
  // life of the first server.
  StartServer();
  EXPECT_EQ(client().Player("main", a.id).body["best"], 5);
}

INSTANTIATE_TEST_SUITE_P(Stores, Api, testing::Values(Backend::Sqlite, Backend::Redis), BackendName);

using RedisApi = ServiceTest;

// A separate suite over the same fixture, run for Redis alone, because the test has to kill and
// restart the Redis process.
TEST_P(RedisApi, ALostRedisIsAnswered503UntilItIsBack) {
  SignedIn a = SignIn("a");
  ASSERT_EQ(client().Submit("main", a.token, 5).status, 200);
  redis_->Kill();
  Reply down = client().Submit("main", a.token, 6);
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.body, (json{{"error", "storage unavailable"}}));
  EXPECT_EQ(client().Get("/v1/health").status, 503);
  redis_->Start();
  // The server was not restarted, so it must reconnect by itself. The token from before the kill
  // still works, so the player's record has to survive in Redis as well.
  EXPECT_EQ(client().Submit("main", a.token, 7).body, (json{{"best", 7}, {"rank", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, RedisApi, testing::Values(Backend::Redis), BackendName);

}  // namespace
}  // namespace korvane::leaderboard
