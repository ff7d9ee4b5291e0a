/*
 * Maps HTTP routes to handlers that check their input, call the store or the run queue, and write
 * the answer. Handlers refuse a bad board or id before touching storage, then work inside Guarded,
 * which turns a StoreError into a 503. The two submission routes also pass through Submitter,
 * which authenticates the player and applies the rate limit before the submission itself is
 * parsed. Scores go straight to the store, while challenge runs are only queued here and their
 * outcome is fetched later by run id.
 */
#include "server/service.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "server/replay_upload.h"
#include "server/request.h"
#include "session/daily_challenge.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Standings change between requests and the sign-in answer carries a token, so no cache may keep
  // an answer.
  res.set_header("Cache-Control", "no-store");
  // Replace, not throw, should a stored name ever not be UTF-8.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& reason) {
  Answer(res, status, json{{"error", reason}});
}

// Storage failures are logged for the operator and answered without their detail.
template <typename F>
void Guarded(httplib::Response& res, F&& work) {
  try {
    work();
  } catch (const StoreError& e) {
    std::fprintf(stderr, "korvane-leaderboard: storage: %s\n", e.what());
    Fail(res, 503, "storage unavailable");
  }
}

// One-line texts for answers that reach the error handler without a body. Codes not listed fall
// back by class: 422 reads "bad request", 502 "internal error".
const char* StatusReason(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "body larger than 4096 bytes";
    case 414: return "address too long";
    case 416: return "range not satisfiable";
    case 431: return "headers too large";
    default: return status < 500 ? "bad request" : "internal error";
  }
}

// The caller names the score field, because a top list calls it "score" and a single player's
// entry "best".
json EntryJson(const Entry& e, const char* scoreField) {
  return json{{"rank", e.rank}, {"name", e.name}, {scoreField, e.score}};
}

constexpr const char* kBadBoard = "a board name is 1 to 64 of A-Z a-z 0-9 _ . -";
constexpr const char* kReplayType = "application/x-korvane-replay";

// A challenge takes runs on its own day and the day after (UTC), so that a run played near
// midnight, or verified after it, still counts.
bool IsOpenChallenge(const ChallengeDay& day) {
  // The clock is read once, so both comparisons see the same moment. A challenge of day 5 is open
  // through day 6 and closed from the first second of day 7.
  const std::time_t now = std::time(nullptr);
  return day == ChallengeDayAt(now) || day == ChallengeDayAt(now - 24 * 60 * 60);
}

}  // namespace

void Service::Install(httplib::Server& server) {
  // The listener holds every body to its route's limit before cpp-httplib sees it.
  server.set_payload_max_length(kMaxRunBodyBytes);
  server.Post("/v1/players", [this](const auto& req, auto& res) { SignIn(req, res); });
  // The patterns accept any text without a slash as a segment, so each handler must check its
  // captures before using them.
  server.Post(R"(/v1/leaderboards/([^/]+)/scores)", [this](const auto& req, auto& res) { SubmitScore(req, res); });
  server.Post(R"(/v1/leaderboards/([^/]+)/runs)", [this](const auto& req, auto& res) { SubmitRun(req, res); });
  server.Get(R"(/v1/runs/([^/]+))", [this](const auto& req, auto& res) { FindRun(req, res); });
  server.Get(R"(/v1/leaderboards/([^/]+)/replays/([^/]+))",
             [this](const auto& req, auto& res) { FindReplay(req, res); });
  server.Get(R"(/v1/leaderboards/([^/]+)/top)", [this](const auto& req, auto& res) { Top(req, res); });
  server.Get(R"(/v1/leaderboards/([^/]+)/players/([^/]+))",
             [this](const auto& req, auto& res) { FindPlayer(req, res); });
  server.Get("/v1/health", [this](const auto& req, auto& res) { Health(req, res); });
  // Runs for every answer of 400 or more; ours already carry a body.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) Fail(res, res.status, StatusReason(res.status));
  });
  // Gets what Guarded does not catch, which is everything but a StoreError. The detail goes to
  // stderr and the client sees only a general line.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "korvane-leaderboard: unexpected: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "korvane-leaderboard: unexpected failure\n");
    }
    Fail(res, 500, "internal error");
  });
}

void Service::SignIn(const httplib::Request& req, httplib::Response& res) {
  Checked<std::string> name = ParseSignIn(req.body);
  if (auto* bad = std::get_if<Invalid>(&name)) return Fail(res, 400, bad->reason);
  Guarded(res, [&] {
    // The player record holds only the token's hash; the token itself goes out in this one answer.
    const std::string token = NewToken();
    Player player{NewPlayerId(), std::get<std::string>(name), HashToken(token)};
    // Stored before it is cached: if the store throws, the cache never knows a player that was not
    // saved.
    store_.AddPlayer(player);
    players_.Add(player);
    Answer(res, 201, json{{"player_id", player.id}, {"token", token}});
  });
}

std::optional<Player> Service::Authenticate(const httplib::Request& req, httplib::Response& res) {
  const auto unauthorized = [&] {
    res.set_header("WWW-Authenticate", "Bearer");
    Fail(res, 401, "a valid bearer token is needed");
    return std::nullopt;
  };
  // Exactly one header, read whole: get_header_value would stop at a NUL inside it.
  const auto [header, end] = req.headers.equal_range("Authorization");
  // A repeated Authorization header is refused rather than choosing one of them.
  if (header == end || std::next(header) != end) return unauthorized();
  std::optional<std::string_view> token = BearerToken(header->second);
  if (!token) return unauthorized();
  const TokenHash hash = HashToken(*token);
  // The cache is asked first and the store only on a miss. Only players that were found are
  // cached, so an unknown token goes to the store each time. The store may throw a StoreError, so
  // callers must be inside Guarded to answer 503 rather than 401.
  std::optional<Player> player = players_.Find(hash);
  if (!player) {
    player = store_.FindPlayer(hash);
    if (player) players_.Add(*player);
  }
  // The store found it by its hash; the constant-time check keeps that lookup the only place
  // where the hash meets a comparison that could stop early.
  if (!player || !SameHash(player->tokenHash, hash)) return unauthorized();
  return player;
}

std::optional<Player> Service::Submitter(const httplib::Request& req, httplib::Response& res) {
  std::optional<Player> player = Authenticate(req, res);
  // The allowance is counted by player and shared by scores and runs. It is spent before the body
  // is checked, so malformed submissions count too, while requests that fail authentication use up
  // nobody's.
  if (player && !limiter_.Allow(player->id)) {
    res.set_header("Retry-After", "1");
    Fail(res, 429, "too many submissions");
    return std::nullopt;
  }
  return player;
}

void Service::SubmitScore(const httplib::Request& req, httplib::Response& res) {
  const std::string board = req.matches[1];
  if (!IsValidBoard(board)) return Fail(res, 400, kBadBoard);
  // A score alone proves nothing: a challenge board ranks what a verifier has played.
  if (ChallengeDayOfBoard(board)) return Fail(res, 403, "a challenge board ranks only runs with their replay");
  Guarded(res, [&] {
    std::optional<Player> player = Submitter(req, res);
    // Submitter has already written the 401 or 429, so the handler must leave the answer alone.
    if (!player) return;
    Checked<Submission> submission = ParseSubmission(req.body);
    if (auto* bad = std::get_if<Invalid>(&submission)) return Fail(res, 400, bad->reason);
    const Standing s = store_.Submit(board, *player, std::get<Submission>(submission).score);
    // The answer gives the standing the store reports, so the best may be higher than the score
    // just sent.
    Answer(res, 200, json{{"best", s.best}, {"rank", s.rank}});
  });
}

void Service::SubmitRun(const httplib::Request& req, httplib::Response& res) {
  const std::string board = req.matches[1];
  if (!IsValidBoard(board)) return Fail(res, 400, kBadBoard);
  const std::optional<ChallengeDay> day = ChallengeDayOfBoard(board);
  // The opposite of SubmitScore's test: a board takes either plain scores or runs, never both.
  if (!day) return Fail(res, 400, "only challenge boards (daily-YYYY-MM-DD) take runs");
  Guarded(res, [&] {
    std::optional<Player> player = Submitter(req, res);
    if (!player) return;
    if (!IsOpenChallenge(*day)) return Fail(res, 404, "the challenge of that day is not open (today's and yesterday's are, UTC)");
    std::vector<std::string> scores;
    // All values are collected so that ParseRunScore can see a repeat: "?score=1&score=2" yields
    // two and is refused.
    for (auto [it, end] = req.params.equal_range("score"); it != end; ++it) scores.push_back(it->second);
    Checked<uint64_t> score = ParseRunScore(scores);
    if (auto* bad = std::get_if<Invalid>(&score)) return Fail(res, 400, bad->reason);
    const auto shape = CheckReplayUpload(req.body);
    // The refusal brings its own status, telling a body that is no replay from one too large for
    // its frames.
    if (auto* bad = std::get_if<UploadRefusal>(&shape)) return Fail(res, bad->status, bad->reason);
    // A run id has the same form as a player id, which is why FindRun checks it with
    // IsValidPlayerId. The player's name travels with the run, since ranking happens later and
    // without this request.
    RunSubmission run{NewPlayerId(), board, player->id, player->name, std::get<uint64_t>(score), req.body};
    runs_.Enqueue(run);
    // 202 and not 200: the run is queued but not yet judged, and the client follows status_url for
    // the result.
    Answer(res, 202, json{{"run_id", run.runId}, {"status", "pending"}, {"status_url", "/v1/runs/" + run.runId}});
  });
}

void Service::FindRun(const httplib::Request& req, httplib::Response& res) {
  const std::string runId = req.matches[1];
  // A malformed id gets the same answer as an unknown one, without asking the queue.
  if (!IsValidPlayerId(runId)) return Fail(res, 404, "no such run");
  Guarded(res, [&] {
    std::optional<RunStatus> status = runs_.Status(runId);
    if (!status) return Fail(res, 404, "no such run");
    switch (status->kind) {
      case RunStatus::Kind::Pending: return Answer(res, 200, json{{"status", "pending"}});
      case RunStatus::Kind::Refused: return Answer(res, 200, json{{"status", "refused"}, {"reason", status->reason}});
      case RunStatus::Kind::Verified: break;
    }
    // The player's standing now: others may have passed them since the run was ranked.
    std::optional<Entry> now = store_.Find(status->board, status->playerId);
    // When the store has no entry for the player, the standing kept with the run is used instead.
    const Standing standing = now ? Standing{now->score, now->rank} : status->standing;
    Answer(res, 200, json{{"status", "verified"}, {"best", standing.best}, {"rank", standing.rank}});
  });
}

void Service::FindReplay(const httplib::Request& req, httplib::Response& res) {
  const std::string board = req.matches[1];
  const std::string playerId = req.matches[2];
  if (!IsValidBoard(board)) return Fail(res, 400, kBadBoard);
  if (!IsValidPlayerId(playerId)) return Fail(res, 404, "no verified run of this player on this board");
  Guarded(res, [&] {
    std::optional<std::string> replay = runs_.BestReplay(board, playerId);
    if (!replay) return Fail(res, 404, "no verified run of this player on this board");
    // The replay is binary, so this answer is built here instead of through Answer, which writes
    // JSON. Errors on this route are still JSON.
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(*replay), kReplayType);
  });
}

void Service::Top(const httplib::Request& req, httplib::Response& res) {
  const std::string board = req.matches[1];
  if (!IsValidBoard(board)) return Fail(res, 400, kBadBoard);
  std::optional<std::string> limitText;
  // An absent limit stays empty and gets the default of 10, while "?limit=" passes an empty string
  // on and is refused.
  if (req.has_param("limit")) limitText = req.get_param_value("limit");
  Checked<int> limit = ParseLimit(limitText);
  if (auto* bad = std::get_if<Invalid>(&limit)) return Fail(res, 400, bad->reason);
  Guarded(res, [&] {
    // Made an array from the start, so a board without entries answers [] and not null.
    json entries = json::array();
    for (const Entry& e : store_.Top(board, std::get<int>(limit))) {
      entries.push_back(EntryJson(e, "score"));
      // Added to the entry just pushed; FindPlayer leaves the id out, as its caller already gave
      // it in the path.
      entries.back()["player_id"] = e.playerId;
    }
    Answer(res, 200, json{{"entries", std::move(entries)}});
  });
}

void Service::FindPlayer(const httplib::Request& req, httplib::Response& res) {
  const std::string board = req.matches[1];
  const std::string playerId = req.matches[2];
  if (!IsValidBoard(board)) return Fail(res, 400, kBadBoard);
  if (!IsValidPlayerId(playerId)) return Fail(res, 404, "no such player on this board");
  Guarded(res, [&] {
    std::optional<Entry> e = store_.Find(board, playerId);
    // A valid id with no entry on this board gets the same 404 as a malformed one.
    if (!e) return Fail(res, 404, "no such player on this board");
    Answer(res, 200, EntryJson(*e, "best"));
  });
}

void Service::Health(const httplib::Request&, httplib::Response& res) {
  // An empty optional means the store is well; otherwise its text becomes the error line of a 503.
  if (std::optional<std::string> problem = store_.Problem()) return Fail(res, 503, *problem);
  Answer(res, 200, json{{"status", "ok"}});
}

}  // namespace korvane::leaderboard
