// What a client may send: names, scores, boards, limits and bearer tokens.
#include "server/request.h"
#include "server/request_head.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/token.h"

namespace korvane::leaderboard {
namespace {

// Runs tables of good and bad input through the functions that judge what a client sends, from
// single values such as names and boards up to the raw bytes of a request head. No server is
// started: each case is a direct call whose result is compared. The value parsers return a variant
// holding either the accepted value or an Invalid with a reason, so tests check which one is held
// before reading it. The head scanner instead reports Incomplete, Complete or Refused, with an
// HTTP status for a refusal.
struct NameCase {
  const char* raw;
  const char* stored;  // nullptr: refused
};

TEST(CheckName, TrimsAndKeepsOnlyShowableNamesOfOneTo24Characters) {
  // Some literals are split, as in "\xC2\xA0" "Ada", because a hex escape takes every hex digit
  // that follows and would swallow the A, d and a. Length is counted in characters, not bytes: 24
  // times ä is 48 bytes and still fits. The last rows are malformed UTF-8: a byte that can never
  // occur, an overlong slash, an encoded surrogate, a three-byte sequence missing its last byte,
  // and a value beyond Unicode.
  const NameCase cases[] = {
      {"Ada", "Ada"},
      {"  Ada Lovelace \t\n", "Ada Lovelace"},
      {"\xC2\xA0" "Ada" "\xE3\x80\x80", "Ada"},  // no-break and ideographic spaces trimmed
      {"'); DROP TABLE scores;--", "'); DROP TABLE scores;--"},
      {"Zoë", "Zoë"},
      {"東京タワー", "東京タワー"},
      {"😀", "😀"},
      {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},    // 24
      {"  abcdefghijklmnopqrstuvwx  ", "abcdefghijklmnopqrstuvwx"},  // 24 after trimming
      {"ääääääääääääääääääääääää", "ääääääääääääääääääääääää"},  // 24 characters, 48 bytes
      {"abcdefghijklmnopqrstuvwxy", nullptr},                        // 25
      {"", nullptr},
      {"   \t ", nullptr},
      {"tab\tinside", nullptr},
      {"line\nbreak", nullptr},
      {"nul\x01", nullptr},
      {"del\x7F", nullptr},
      {"c1\xC2\x85inside", nullptr},
      {"bidi\xE2\x80\xAE" "evil", nullptr},  // right-to-left override
      {"zero\xE2\x80\x8Bwidth", nullptr},
      {"bad\xFF", nullptr},
      {"overlong\xC0\xAF", nullptr},
      {"surrogate\xED\xA0\x80", nullptr},
      {"cut\xE6\x9D", nullptr},
      {"past\xF4\x90\x80\x80", nullptr},  // above U+10FFFF
  };
  for (const NameCase& c : cases) {
    Checked<std::string> r = CheckName(c.raw);
    if (c.stored) {
      // The streamed reason is evaluated only when the assertion fails, and then r does hold an
      // Invalid. Reading it on success would throw.
      ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.raw << ": " << std::get<Invalid>(r).reason;
      EXPECT_EQ(std::get<std::string>(r), c.stored);
    } else {
      EXPECT_TRUE(std::holds_alternative<Invalid>(r)) << c.raw;
    }
  }
}

TEST(CheckName, RefusesANulInside) {
  // This case cannot be a row of the table above: a const char* ends at its first NUL, so
  // CheckName would see just "a". The explicit length of 3 carries the NUL and the b along.
  EXPECT_TRUE(std::holds_alternative<Invalid>(CheckName(std::string_view("a\0b", 3))));
}

// The score is compared only when ok is true; in refused rows the 0 is a filler.
struct BodyCase {
  const char* body;
  bool ok;
  uint64_t score;
};

TEST(ParseSubmission, TakesWholeScoresFromZeroTo2To53AndAContext) {
  // The upper bound is 2 to the 53, up to which a double holds every whole number exactly;
  // 9007199254740993 would round to its neighbour, so it is refused. 18446744073709551615 still
  // fits in 64 unsigned bits, so it takes a range check to refuse it, not just an overflow check.
  // The written form matters as well as the value: 1e3 and -0.0 are refused although they are
  // whole, while -0 is taken as 0.
  const BodyCase cases[] = {
      {R"({"score": 0, "context": 0})", true, 0},
      {R"({"score": 1234, "context": 7})", true, 1234},
      {R"({"context": 0, "score": 9007199254740992})", true, 9007199254740992ull},
      {R"({"score": -0, "context": -0})", true, 0},  // minus zero is zero
      {R"({"score": 1234})", false, 0},              // no context
      {R"({"score": 9007199254740993, "context": 0})", false, 0},
      {R"({"score": 18446744073709551615, "context": 0})", false, 0},
      {R"({"score": 99999999999999999999999, "context": 0})", false, 0},
      {R"({"score": -1, "context": 0})", false, 0},
      {R"({"score": 1.5, "context": 0})", false, 0},
      {R"({"score": 1e3, "context": 0})", false, 0},
      {R"({"score": -0.0, "context": 0})", false, 0},
      {R"({"score": "12", "context": 0})", false, 0},
      {R"({"score": null, "context": 0})", false, 0},
      {R"({"score": true, "context": 0})", false, 0},
      {R"({"context": 0})", false, 0},
      {R"({"score": 1, "context": -1})", false, 0},
      {R"({"score": 1, "context": 0, "extra": 1})", false, 0},
      {R"({"score": 1, "score": 2, "context": 0})", false, 0},  // a key twice: neither wins
      {R"({"score": 1, "context": 0, "context": 0})", false, 0},
      {R"([1])", false, 0},
      {R"(12)", false, 0},
      {R"({"score": 1)", false, 0},
      {R"({"score": 1e999})", false, 0},  // past a double: not a parse error to the JSON reader
      {"1e541", false, 0},
      {"", false, 0},
  };
  for (const BodyCase& c : cases) {
    Checked<Submission> r = ParseSubmission(c.body);
    if (c.ok) {
      ASSERT_TRUE(std::holds_alternative<Submission>(r)) << c.body << ": " << std::get<Invalid>(r).reason;
      EXPECT_EQ(std::get<Submission>(r).score, c.score) << c.body;
    } else {
      ASSERT_TRUE(std::holds_alternative<Invalid>(r)) << c.body;
      EXPECT_EQ(std::get<Invalid>(r).reason.find('\n'), std::string::npos);
    }
  }
}

TEST(ParseSignIn, ReasonsAreOneLineAndDoNotQuoteTheBody) {
  // The marker "secret-value" stands once as a stray key in broken JSON and once as the value of a
  // repeated name, two places where an error text could easily echo what it read. The second body
  // also holds real line breaks, so quoting it would fail the one-line check too.
  const char* bodies[] = {R"({"name": "x)", "{\n\n\"secret-value\"", R"({"name": 5})", R"({})",
                          R"({"name": "a", "token": "b"})", R"("just a string")",
                          R"({"name": "a", "name": "secret-value"})"};
  for (const char* body : bodies) {
    Checked<std::string> r = ParseSignIn(body);
    ASSERT_TRUE(std::holds_alternative<Invalid>(r)) << body;
    const std::string& reason = std::get<Invalid>(r).reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_EQ(reason.find("secret-value"), std::string::npos) << reason;
  }
  // An accepted name comes back trimmed, as from CheckName, so callers get the form to store.
  EXPECT_EQ(std::get<std::string>(ParseSignIn(R"({"name": " Bo "})")), "Bo");
}

TEST(IsValidBoard, AllowsOneTo64OfLettersDigitsAndUnderscoreDotDash) {
  EXPECT_TRUE(IsValidBoard("main"));
  EXPECT_TRUE(IsValidBoard("Season_2.hard-mode"));
  EXPECT_TRUE(IsValidBoard(std::string(64, 'b')));
  EXPECT_TRUE(IsValidBoard("..."));
  EXPECT_TRUE(IsValidBoard(".hidden"));
  // "." and ".." are refused because they mean the current and parent directory in a path, while
  // "..." and ".hidden" are ordinary names and pass above. "a%2F" fails on its percent sign, with
  // no decoding needed to find the slash.
  const std::string bads[] = {std::string(), std::string(65, 'b'), "a/b", "a b", "{tag}", "ä", "a%2F",
                              std::string("a\0b", 3), ".", ".."};
  for (const std::string& bad : bads)
    EXPECT_FALSE(IsValidBoard(bad)) << bad;
}

TEST(ParseLimit, DefaultsToTenAndTakesOneTo100) {
  // A missing limit gives the default, but an empty one is refused below, so the two must stay
  // distinct up to this call.
  EXPECT_EQ(std::get<int>(ParseLimit(std::nullopt)), kDefaultTopLimit);
  EXPECT_EQ(std::get<int>(ParseLimit("1")), 1);
  EXPECT_EQ(std::get<int>(ParseLimit("100")), 100);
  // The whole text has to be a number: " 5" is not trimmed and "5x" is not cut short. The last
  // value is too big for 64 bits and must be refused, not wrapped into range.
  for (const char* bad : {"0", "101", "-5", "", "ten", "5x", " 5", "99999999999999999999"})
    EXPECT_TRUE(std::holds_alternative<Invalid>(ParseLimit(std::string(bad)))) << bad;
}

TEST(Tokens, AreFreshWellFormedAndCheckedByTheirHash) {
  const std::string a = NewToken();
  const std::string b = NewToken();
  EXPECT_NE(a, b);
  EXPECT_TRUE(IsWellFormedToken(a));
  EXPECT_EQ(a.size(), kTokenCharacters);
  EXPECT_TRUE(SameHash(HashToken(a), HashToken(a)));
  EXPECT_FALSE(SameHash(HashToken(a), HashToken(b)));
  // This is the published SHA-256 test value for "abc". The comparisons above would hold for other
  // hash functions too; this line fixes which one is used.
  EXPECT_EQ(ToHex(HashToken("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(IsValidPlayerId(NewPlayerId()));
  EXPECT_NE(NewPlayerId(), NewPlayerId());
}

TEST(BearerToken, TakesOnlyTheBearerSchemeWithAWellFormedToken) {
  const std::string token = NewToken();
  EXPECT_EQ(BearerToken("Bearer " + token), token);
  EXPECT_EQ(BearerToken("bearer " + token), token);
  // Exactly one space may stand between scheme and token, and nothing may follow the token. The
  // rows miss the right length by one in both directions, and the last one ends in "=", which is
  // not a token character.
  const std::string bads[] = {"", "Bearer", "Bearer ", "Basic " + token, "Bearer  " + token,
                              "Bearer " + token + "x", "Bearer " + token.substr(1), "Bearer " + token + " ",
                              "Bearer " + token.substr(0, 42) + "="};
  for (const std::string& bad : bads)
    EXPECT_FALSE(BearerToken(bad).has_value()) << bad;
}

}  // namespace
}  // namespace korvane::leaderboard

namespace korvane::leaderboard {
namespace {

// The loop compares every field for every row, so the zeros count: an Incomplete or Refused scan
// must leave both sizes at 0, and status is 0 unless the request is refused.
struct HeadCase {
  const char* what;
  std::string bytes;
  HeadScan::Kind kind;
  size_t headBytes;  // Complete
  size_t bodyBytes;  // Complete
  int status;        // Refused
};

TEST(ScanRequestHead, FindsTheWholeRequestOrRefusesItAsSoonAsItShows) {
  const std::string get = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string lineFeeds = "GET / HTTP/1.1\nHost: x\n\n";
  // The field name is in lower case with spaces around the colon and the value, and the length is
  // still read as 12. Its row supplies only "{}" behind the head and expects Complete, so that
  // result means the head is whole and the body's length known, not that the body has arrived.
  const std::string spaced = "POST /v1/players HTTP/1.1\r\ncontent-length :  12 \r\n\r\n";
  const std::string full = "POST / HTTP/1.1\r\nContent-Length: 4096\r\n\r\n";
  const std::string identity = "POST / HTTP/1.1\r\nContent-Encoding: identity\r\nContent-Length: 1\r\n\r\n";
  // For two requests in a row, headBytes covers the first head alone, blank line included, so the
  // caller knows where the next bytes start. With the default limits a body of 4096 bytes passes
  // and 4097 gives 413. The NUL row needs its explicit 17 bytes, or the string would end at "GET
  // /".
  const HeadCase cases[] = {
      {"nothing yet", "", HeadScan::Kind::Incomplete, 0, 0, 0},
      {"half a request line", "GET /v1/hea", HeadScan::Kind::Incomplete, 0, 0, 0},
      {"no blank line yet", "GET / HTTP/1.1\r\nHost: x\r\n", HeadScan::Kind::Incomplete, 0, 0, 0},
      {"a whole GET", get, HeadScan::Kind::Complete, get.size(), 0, 0},
      {"a pipelined one behind", get + get, HeadScan::Kind::Complete, get.size(), 0, 0},
      {"line feeds alone", lineFeeds, HeadScan::Kind::Complete, lineFeeds.size(), 0, 0},
      {"a body's length", spaced + "{}", HeadScan::Kind::Complete, spaced.size(), 12, 0},
      {"a length of 4096", full, HeadScan::Kind::Complete, full.size(), 4096, 0},
      {"a length of 4097", "POST / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", HeadScan::Kind::Refused, 0, 0, 413},
      {"a length with a sign", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", HeadScan::Kind::Refused, 0, 0, 400},
      {"an empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", HeadScan::Kind::Refused, 0, 0, 400},
      {"identity is no compression", identity, HeadScan::Kind::Complete, identity.size(), 1, 0},
      // Refused before the head ends: a slow client cannot make the service hold more.
      {"chunked, head unfinished", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n", HeadScan::Kind::Refused, 0, 0, 411},
      {"an endless line", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'), HeadScan::Kind::Refused, 0, 0, 431},
      {"an endless request line", "GET /" + std::string(9000, 'a'), HeadScan::Kind::Refused, 0, 0, 431},
      {"a DEL in a field", "GET / HTTP/1.1\r\nX: a\x7F\r\n", HeadScan::Kind::Refused, 0, 0, 400},
      {"a NUL in the request line", std::string("GET /\0 HTTP/1.1\r\n", 17), HeadScan::Kind::Refused, 0, 0, 400},
  };
  for (const HeadCase& c : cases) {
    const HeadScan scan = ScanRequestHead(c.bytes, HeadLimits{});
    EXPECT_EQ(scan.kind, c.kind) << c.what << ": " << scan.reason;
    EXPECT_EQ(scan.headBytes, c.headBytes) << c.what;
    EXPECT_EQ(scan.bodyBytes, c.bodyBytes) << c.what;
    EXPECT_EQ(scan.status, c.status) << c.what;
  }
}

TEST(ScanRequestHead, OnlyTheUploadOfARunTakesTheLargerBody) {
  HeadLimits limits;
  limits.maxRunBodyBytes = 10000;
  // Builds a head that only announces a body of the given length. No body follows, so the limits
  // are judged from Content-Length alone.
  const auto scan = [&](const std::string& line, size_t length) {
    return ScanRequestHead(line + " HTTP/1.1\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n", limits);
  };
  const std::string run = "POST /v1/leaderboards/daily-2027-01-02/runs";
  for (const std::string& line : std::vector<std::string>{run, run + "?score=5", "POST /v1/leaderboards/main/runs?score=5"}) {
    EXPECT_EQ(scan(line, 10000).kind, HeadScan::Kind::Complete) << line;
    EXPECT_TRUE(scan(line, 10000).runUpload) << line;
    EXPECT_EQ(scan(line, 10001).status, 413) << line;
  }
  // Each line misses the upload route in one respect, such as the method, an extra or empty board
  // segment, or a longer last word. These keep the ordinary limit, so one byte over maxBodyBytes
  // gives 413 although the run limit here is 10000.
  for (const std::string line : {"GET /v1/leaderboards/daily-2027-01-02/runs", "POST /v1/leaderboards/x/scores",
                                 "POST /v1/leaderboards/a/b/runs", "POST /v1/leaderboards//runs",
                                 "POST /v1/leaderboards/x/runsx", "POST /v1/runs"}) {
    EXPECT_FALSE(scan(line, 10).runUpload) << line;
    EXPECT_EQ(scan(line, limits.maxBodyBytes + 1).status, 413) << line;
  }
}

TEST(ScanRequestHead, CountsHeaderFieldsAgainstTheLimit) {
  std::string head = "GET / HTTP/1.1\r\n";
  // 64 fields are the most allowed. They come to only about 400 bytes, so the 431 for the 65th is
  // due to the count, not to the size of the head. The second scan has no closing blank line,
  // which shows that the refusal does not wait for the end of the head.
  for (int i = 0; i < 64; ++i) head += "X: 1\r\n";
  EXPECT_EQ(ScanRequestHead(head + "\r\n", HeadLimits{}).kind, HeadScan::Kind::Complete);
  EXPECT_EQ(ScanRequestHead(head + "X: 1\r\n", HeadLimits{}).status, 431);
}

}  // namespace
}  // namespace korvane::leaderboard
