// Challenge runs against a real service and its verifier: the genuine run is ranked, and every
// forgery is refused with its reason while nothing of the board changes.
#include <signal.h>

#include <cstring>
#include <functional>

#include "server/raw_connection.h"
#include "server/replay_upload.h"
#include "server/service.h"
#include "verify/run_fixture.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

// One bot run of today's challenge, shared by every test here: it takes a second or two.
const RecordedRun& TodaysRun() {
  // A function-local static, so the run is recorded on the first call only and later tests reuse
  // the same bytes and score.
  static const RecordedRun run = RecordChallengeRun(DayText(0));
  return run;
}

class Attack : public RunTest {
 protected:
  // The run is recorded before the service starts. A score of 0 would make the claims prove
  // little, and a fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_GT(TodaysRun().score, 0u);
    StartService();
  }
  json Top() { return client().Top(TodayBoard(), 10).body; }
};

// Ada's genuine run goes first, because its verdict and board are the baseline for the rest. Eve
// then sends every forgery under her own account, so one that slipped through would show up as an
// entry or a replay of hers.
TEST_F(Attack, TheGenuineRunIsRankedAndItsReplayServedWhileEveryForgeryIsRefused) {
  const RecordedRun& run = TodaysRun();
  const SignedIn ada = SignIn("Ada");
  const json verdict = Verdict(ada.token, run.score, run.replay);
  ASSERT_EQ(verdict, (json{{"status", "verified"}, {"best", run.score}, {"rank", 1}}));
  const json board = Top();
  ASSERT_EQ(board["entries"].size(), 1u);
  EXPECT_EQ(board["entries"][0]["player_id"], ada.id);
  Reply replay = client().Get("/v1/leaderboards/" + TodayBoard() + "/replays/" + ada.id);
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.text, run.replay);
  EXPECT_EQ(replay.headers.find("Content-Type")->second, "application/x-korvane-replay");

  // Each edit works on a freshly parsed copy and writes it out with new checksums, so forgeries do
  // not build on one another and are refused for their content, not for damage.
  const auto edited = [&](const std::function<void(ReplayRecords&)>& edit) {
    ReplayRecords r = ReplayRecords::Parse(run.replay);
    edit(r);
    return r.Bytes();
  };
  const auto header = [&](const char* field, json value) {
    return edited([&](ReplayRecords& r) {
      json h = r.Header();
      h[field] = std::move(value);
      r.SetHeader(h);
    });
  };
  // Flips the lowest bit of the middle byte in the raw file. The length stays the same and no
  // checksum is renewed, so this one must fail as damage.
  std::string oneByte = run.replay;
  oneByte[oneByte.size() / 2] = static_cast<char>(oneByte[oneByte.size() / 2] ^ 0x01);
  // A frame of the middle made longer (a frame: flags, then its time when flag 1 is set), its
  // checksum made again: the file reads, and only playing it shows the forgery.
  const std::string slowFrame = edited([](ReplayRecords& r) {
    // at() throws on an index outside the records, where plain indexing would read past the end.
    std::string& p = r.records.at(static_cast<size_t>(r.Find('F', 1200))).payload;
    // With flag 1 already set the payload would hold a time of its own, and four more bytes would
    // shift everything behind it. The assertion leaves only this lambda, not the test.
    ASSERT_FALSE(p[0] & 1) << "a headless frame that changes its time";
    const float seconds = 0.05f;
    std::string time(4, '\0');
    std::memcpy(time.data(), &seconds, 4);
    // Sets flag 1 and slips the four bytes of the float in behind the flags: a payload of 3 bytes
    // becomes 7, with the old remainder unchanged at the end.
    p = static_cast<char>(p[0] | 1) + time + p.substr(1);
  });
  // Drops whole records, so those left still pass their checksums and the refusal has to come from
  // the missing end.
  const std::string cut = edited([](ReplayRecords& r) { r.records.resize(r.records.size() / 2); });
  const SignedIn eve = SignIn("Eve");
  // Reasons are compared by their start, since some go on with a byte or frame position that
  // varies with the run. The last row sends Ada's bytes and true score unchanged, and is refused
  // only because her upload came before it.
  const struct {
    const char* what;
    uint64_t claimed;
    std::string replay;
    std::string reason;  // the start of it
  } forgeries[] = {
      {"a score one higher", run.score + 1, run.replay,
       "the replay plays to " + std::to_string(run.score) + ", not the claimed " + std::to_string(run.score + 1)},
      {"a forged score", 2147483647, run.replay, "the replay plays to " + std::to_string(run.score) + ", not the claimed 2147483647"},
      {"another seed", run.score, header("seed", ReplayRecords::Parse(run.replay).Header()["seed"].get<uint64_t>() + 1),
       "a replay of another seed"},
      {"another day", run.score, header("challenge", DayText(-1)), "a replay of another day"},
      {"no challenge", run.score, edited([](ReplayRecords& r) {
         // Written out because the header helper can set a field but not remove one.
         json h = r.Header();
         h.erase("challenge");
         r.SetHeader(h);
       }),
       "the replay is of no daily challenge"},
      {"another data digest", run.score, header("data_digest", std::string(64, 'a')),
       "the replay's data is not this service's"},
      {"a byte edited", run.score, oneByte, "the replay is damaged: a record fails its checksum at byte "},
      {"a cut replay", run.score, cut, "the replay is damaged: it stops after frame "},
      {"a frame made longer", run.score, slowFrame, "the replay does not play as recorded: it went another way"},
      {"another player's run", run.score, run.replay, kAnotherPlayersRun},
  };
  for (const auto& f : forgeries) {
    const json v = Verdict(eve.token, f.claimed, f.replay);
    EXPECT_EQ(v.value("status", ""), "refused") << f.what << ": " << v.dump();
    // rfind with position 0 matches only at the start, so this is a prefix test. The empty
    // defaults make a missing field a failed expectation, not an exception.
    EXPECT_EQ(v.value("reason", "").rfind(f.reason, 0), 0u) << f.what << ": " << v.dump();
  }
  EXPECT_EQ(Top(), board) << "a refused run changes nothing of the board";
  EXPECT_EQ(client().Player(TodayBoard(), eve.id).status, 404);
  EXPECT_EQ(client().Get("/v1/leaderboards/" + TodayBoard() + "/replays/" + eve.id).status, 404);
  // Ada may send her own run again: it is no new best, and it stays hers.
  EXPECT_EQ(Verdict(ada.token, run.score, run.replay), verdict);
  EXPECT_EQ(client().Get("/v1/leaderboards/" + TodayBoard() + "/replays/" + ada.id).text, run.replay);
}

// These uploads are turned away with an HTTP status and an error text, without a verdict. Most
// rows change one thing in an otherwise acceptable upload, so the expected error names that one
// fault.
TEST_F(Attack, UploadsThatCannotBeRunsAreAnsweredAtOnce) {
  const RecordedRun& run = TodaysRun();
  const SignedIn ada = SignIn("Ada");
  const std::string today = TodayBoard();
  // One frame with more profile bytes than a minute of play may hold.
  const std::string padded = [&] {
    ReplayRecords r = ReplayRecords::Parse(run.replay);
    // Keeps the records up to and including the first frame, so the file stands for almost no
    // play.
    r.records.resize(static_cast<size_t>(r.Find('F') + 1));
    std::string name = "Save/big";
    std::string payload(4, '\0');
    payload[0] = static_cast<char>(name.size());
    // The profile record goes in behind the first record. Its payload is a four-byte length,
    // lowest byte first (8 for this name), then the name, then the filler; the filler alone is as
    // large as the base and one minute's allowance together.
    r.records.insert(r.records.begin() + 1, {'P', payload + name + std::string(kRunBaseBytes + kRunBytesPerMinute, 'x')});
    return r.Bytes();
  }();
  // The score is kept as text so that a row can send none, a negative one or a second parameter.
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold.
  const struct {
    const char* what;
    std::string board, token, score, body;
    int status;
    std::string error;
  } cases[] = {
      {"no token", today, "", "1", run.replay, 401, "a valid bearer token is needed"},
      {"a token of no one", today, std::string(43, 'A'), "1", run.replay, 401, "a valid bearer token is needed"},
      {"a normal board", "main", ada.token, "1", run.replay, 400, "only challenge boards (daily-YYYY-MM-DD) take runs"},
      {"a day long gone", "daily-2020-01-01", ada.token, "1", run.replay, 404,
       "the challenge of that day is not open (today's and yesterday's are, UTC)"},
      {"tomorrow", "daily-" + DayText(1), ada.token, "1", run.replay, 404,
       "the challenge of that day is not open (today's and yesterday's are, UTC)"},
      {"no score", today, ada.token, "", run.replay, 400, "a run needs ?score= once, a whole number from 0 to 2^53"},
      {"a negative score", today, ada.token, "-1", run.replay, 400, "a run needs ?score= once, a whole number from 0 to 2^53"},
      {"a score past 2^53", today, ada.token, "9007199254740993", run.replay, 400,
       "a run needs ?score= once, a whole number from 0 to 2^53"},
      {"two scores", today, ada.token, "1&score=2", run.replay, 400, "a run needs ?score= once, a whole number from 0 to 2^53"},
      {"a body that is no replay", today, ada.token, "1", "{\"score\": 1}", 400,
       "the body is no replay: it does not start as a replay file"},
      {"a header cut", today, ada.token, "1", run.replay.substr(0, 20), 400,
       "the body is no replay: it stops in the middle of a record"},
      {"too large for its play", today, ada.token, "1", padded, 413,
       "the replay holds more than 256 KiB a minute of play (3600 frames)"},
  };
  for (const auto& c : cases) {
    Reply r = Upload(c.board, c.token, c.score, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    EXPECT_EQ(r.body.value("error", ""), c.error) << c.what;
  }
  // The same token and score are refused on the challenge board and taken on the normal one, so
  // the refusal comes from the kind of board.
  Reply scores = client().Submit(today, ada.token, 5);
  EXPECT_EQ(scores.status, 403);
  EXPECT_EQ(scores.body, (json{{"error", "a challenge board ranks only runs with their replay"}}));
  EXPECT_EQ(client().Submit("main", ada.token, 5).status, 200) << "a normal board keeps its rules";
  EXPECT_EQ(client().Get("/v1/runs/" + std::string(32, 'a')).status, 404);
  EXPECT_EQ(client().Get("/v1/runs/..").status, 404);
  // Still empty after every refused upload; the score just accepted on the normal board does not
  // count here.
  EXPECT_EQ(Top(), (json{{"entries", json::array()}}));

  // Past the absolute cap the head alone is answered, before a byte of the body is read; the
  // other routes keep theirs.
  const std::pair<std::string, size_t> heads[] = {{"/v1/leaderboards/" + today + "/runs?score=1", kMaxRunBodyBytes + 1},
                                                  {"/v1/leaderboards/" + today + "/scores", kMaxBodyBytes + 1}};
  // Only the head is sent, so a server waiting for the body would give no answer within the five
  // seconds. It carries no token either, which shows that the size is checked before the sign-in.
  // Each length is one over its cap, hence length - 1 in the expected message.
  for (const auto& [path, length] : heads) {
    RawConnection raw(server_->port());
    ASSERT_TRUE(raw.Send("POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n"));
    const std::string answer = raw.Read(std::chrono::seconds(5));
    EXPECT_EQ(LastStatus(answer), 413) << path;
    EXPECT_NE(answer.find("body larger than " + std::to_string(length - 1) + " bytes"), std::string::npos) << answer;
  }
}

}  // namespace
}  // namespace korvane::leaderboard
