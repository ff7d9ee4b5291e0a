#pragma once
// Parsing and checking of everything a client sends: bodies, path parts, query values and the
// bearer token. Pure functions, so that the fuzzer and the tests reach them without a server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::leaderboard {

// Scores travel through Redis sorted sets as doubles, which hold whole numbers exactly up to 2^53.
inline constexpr uint64_t kMaxScore = uint64_t{1} << 53;
inline constexpr size_t kMaxNameCharacters = 24;
inline constexpr size_t kMaxBoardLength = 64;
inline constexpr int kMaxTopLimit = 100;
inline constexpr int kDefaultTopLimit = 10;

// A check that failed: the one-line reason sent back with a 400.
struct Invalid {
  std::string reason;
};

template <typename T>
using Checked = std::variant<T, Invalid>;

struct Submission {
  uint64_t score = 0;
  uint64_t context = 0;
};

// The name with surrounding white space removed, if it is 1 to 24 printable characters of
// well-formed UTF-8.
Checked<std::string> CheckName(std::string_view raw);
// POST /v1/players: {"name": "..."}
Checked<std::string> ParseSignIn(std::string_view body);
// POST /v1/leaderboards/{board}/scores: {"score": N, "context": N}, both needed.
Checked<Submission> ParseSubmission(std::string_view body);

// The claimed score of a run upload, ?score=N: a whole number from 0 to 2^53, given once.
Checked<uint64_t> ParseRunScore(const std::vector<std::string>& values);

// 1 to 64 of [A-Za-z0-9_.-], and neither "." nor "..".
bool IsValidBoard(std::string_view board);
// Player ids are 32 lower-case hex digits (see token.h).
bool IsValidPlayerId(std::string_view id);
// The limit of a top list: absent means the default; otherwise 1 to 100.
Checked<int> ParseLimit(const std::optional<std::string>& value);
// The token of an "Authorization: Bearer TOKEN" header, or nothing when the header does not
// have that shape.
std::optional<std::string_view> BearerToken(std::string_view header);

}  // namespace korvane::leaderboard
