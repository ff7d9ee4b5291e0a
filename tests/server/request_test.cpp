// What a client may send: names, scores, boards, limits and bearer tokens.
#include "server/request.h"

#include <gtest/gtest.h>

#include "server/token.h"

namespace korvane::leaderboard {
namespace {

struct NameCase {
  const char* raw;
  const char* stored;  // nullptr: refused
};

TEST(CheckName, TrimsAndKeepsOnlyShowableNamesOfOneTo24Characters) {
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
      ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.raw << ": " << std::get<Invalid>(r).reason;
      EXPECT_EQ(std::get<std::string>(r), c.stored);
    } else {
      EXPECT_TRUE(std::holds_alternative<Invalid>(r)) << c.raw;
    }
  }
}

TEST(CheckName, RefusesANulInside) {
  EXPECT_TRUE(std::holds_alternative<Invalid>(CheckName(std::string_view("a\0b", 3))));
}

struct BodyCase {
  const char* body;
  bool ok;
  uint64_t score;
};

TEST(ParseSubmission, TakesWholeScoresFromZeroTo2To53AndAContext) {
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
  EXPECT_EQ(std::get<std::string>(ParseSignIn(R"({"name": " Bo "})")), "Bo");
}

TEST(IsValidBoard, AllowsOneTo64OfLettersDigitsAndUnderscoreDotDash) {
  EXPECT_TRUE(IsValidBoard("main"));
  EXPECT_TRUE(IsValidBoard("Season_2.hard-mode"));
  EXPECT_TRUE(IsValidBoard(std::string(64, 'b')));
  EXPECT_TRUE(IsValidBoard("..."));
  EXPECT_TRUE(IsValidBoard(".hidden"));
  const std::string bads[] = {std::string(), std::string(65, 'b'), "a/b", "a b", "{tag}", "ä", "a%2F",
                              std::string("a\0b", 3), ".", ".."};
  for (const std::string& bad : bads)
    EXPECT_FALSE(IsValidBoard(bad)) << bad;
}

TEST(ParseLimit, DefaultsToTenAndTakesOneTo100) {
  EXPECT_EQ(std::get<int>(ParseLimit(std::nullopt)), kDefaultTopLimit);
  EXPECT_EQ(std::get<int>(ParseLimit("1")), 1);
  EXPECT_EQ(std::get<int>(ParseLimit("100")), 100);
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
  EXPECT_EQ(ToHex(HashToken("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(IsValidPlayerId(NewPlayerId()));
  EXPECT_NE(NewPlayerId(), NewPlayerId());
}

TEST(BearerToken, TakesOnlyTheBearerSchemeWithAWellFormedToken) {
  const std::string token = NewToken();
  EXPECT_EQ(BearerToken("Bearer " + token), token);
  EXPECT_EQ(BearerToken("bearer " + token), token);
  const std::string bads[] = {"", "Bearer", "Bearer ", "Basic " + token, "Bearer  " + token,
                              "Bearer " + token + "x", "Bearer " + token.substr(1), "Bearer " + token + " ",
                              "Bearer " + token.substr(0, 42) + "="};
  for (const std::string& bad : bads)
    EXPECT_FALSE(BearerToken(bad).has_value()) << bad;
}

}  // namespace
}  // namespace korvane::leaderboard
