/*
 * Plays the game service against a leaderboard server over HTTP. Calls check their input on the
 * caller's side, then post a job that owns copies of the server, token and arguments; its answer
 * function, which may use the object, updates the sign-in state and calls the callback. A run
 * takes two stages: the upload returns an id, then Follow() lists it and Poll() keeps asking for
 * its status until it is settled or its time is up. Poll() therefore has to be called regularly.
 * The helpers check the shape of an answer before a field of it is used.
 */
#include "services/network_game_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/services/http_client.h"
#include "services/player_name.h"

namespace korvane {
namespace {

using json = nlohmann::json;
using Player = NetworkGameService::Player;

constexpr size_t kMaxTokenFileBytes = 64 * 1024;
constexpr size_t kMaxErrorCharacters = 160;

// A text of the service's own, fit for one line: cut short, no control characters.
std::string Quoted(std::string reason) {
  // The cut comes at 160 bytes, so the result is at most 163 with the dots.
  if (reason.size() > kMaxErrorCharacters) reason = reason.substr(0, kMaxErrorCharacters) + "...";
  // The cast keeps bytes from 0x80 up, negative where char is signed, from being taken for control
  // characters; UTF-8 text passes unchanged.
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return reason;
}

// A bad answer, in one line: the status and the service's own reason when it gave one. Only
// the "error" field of the body is quoted, cut short; nothing of what was sent.
std::string AnswerError(const Http::Response& r) {
  // With status 0 there is no answer to quote, so the HTTP client's own error is passed on.
  if (r.status == 0) return r.error;
  std::string reason;
  // The last argument turns exceptions off: a body that is not JSON becomes a discarded value,
  // which is not an object, and only the status is reported.
  json body = json::parse(r.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string()) reason = Quoted(body["error"].get<std::string>());
  return "the leaderboard service answered " + std::to_string(r.status) + (reason.empty() ? "" : ": " + reason);
}

std::string Malformed(const std::string& what) { return "the leaderboard service sent a malformed answer to " + what; }

// A field that must be a whole number of at least `least`, exactly: not a string, a fraction, a
// float such as -1e308, nor a number past int64.
std::optional<int64_t> Whole(const json& object, const char* key, int64_t least) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // Checked before the conversion, which would wrap: 9223372036854775808, one past the largest
  // int64, would turn negative. A value such as 3.0 has already failed above, since it is parsed
  // as a float.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  const int64_t v = it->get<int64_t>();
  if (v < least) return std::nullopt;
  return v;
}

// The answer's body as a JSON object, or none.
std::optional<json> Object(const Http::Response& r) {
  json body = json::parse(r.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

std::vector<Http::Header> Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// Both go into request paths: a board is a setting, a player id comes from a file and an answer.
bool IsBoard(const std::string& board) {
  // A name has 1 to 64 characters: weekly_2 passes, a/b fails on the slash. The cast below is
  // needed because isalnum() is undefined for a negative char.
  if (board.empty() || board.size() > 64) return false;
  for (char c : board)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') return false;
  return true;
}

// Player and run ids: 32 hexadecimal digits.
bool IsPlayerId(const std::string& id) {
  // Letters must be lower case; an id with A to F is turned down.
  if (id.size() != 32) return false;
  for (char c : id)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f')) return false;
  return true;
}

// The token file: {"players": {"<server>": {"player_id", "name", "token"}}}.
json ReadTokens(const std::filesystem::path& file) {
  // A file that cannot be read or has another shape counts as having no players. The result is
  // then an empty object without a "players" key, so callers check for that key first.
  std::string text;
  if (ReadRegularFile(file, text, kMaxTokenFileBytes).status != ReadStatus::Ok) return json::object();
  json all = json::parse(text, nullptr, false);
  if (!all.is_object() || !all.contains("players") || !all["players"].is_object()) return json::object();
  return all;
}

std::optional<Player> StoredPlayer(const std::filesystem::path& file, const std::string& server) {
  json all = ReadTokens(file);
  // On a json that is not const, operator[] would insert a missing key, so contains() is asked
  // first.
  if (!all.contains("players") || !all["players"].contains(server)) return std::nullopt;
  const json& p = all["players"][server];
  if (!p.is_object()) return std::nullopt;
  // On a const json, operator[] must not be given a missing key, hence contains() before each
  // look. An incomplete entry is treated as no stored player.
  for (const char* key : {"player_id", "name", "token"})
    if (!p.contains(key) || !p[key].is_string()) return std::nullopt;
  Player player{p["player_id"].get<std::string>(), p["name"].get<std::string>(), p["token"].get<std::string>()};
  if (!IsPlayerId(player.id)) return std::nullopt;
  return player;
}

// Written beside the file and renamed over it, created readable and writable by its owner
// only, whatever the process's umask.
bool WriteSecretFile(const std::filesystem::path& file, const std::string& content, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path tmp = file.string() + ".tmp";
  ::unlink(tmp.c_str());
  // O_EXCL fails when the name exists, which is why a leftover from an interrupted write is
  // unlinked first.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + tmp.string();
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0;
  // write() may take fewer bytes than offered, so the loop goes on from where it stopped.
  for (size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // `ok` stands last so that fsync() and close() run even after a failed write; in the other order
  // the descriptor would leak. Syncing before the rename keeps the final name from pointing at
  // content that is not yet on disk.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // The temporary file is in the same directory, so the rename replaces the old file in one step.
  // On failure the old file stays as it was.
  if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

bool StorePlayer(const std::filesystem::path& file, const std::string& server, const Player& p, std::string& error) {
  // The whole file is read and written back so that the players of other servers keep their
  // entries.
  json all = ReadTokens(file);
  if (!all.contains("players")) all["players"] = json::object();
  all["players"][server] = {{"player_id", p.id}, {"name", p.name}, {"token", p.token}};
  return WriteSecretFile(file, all.dump(2) + "\n", error);
}

ServiceResult Fail(std::string error) { return ServiceResult{false, std::move(error)}; }

RunStatus RunFailed(std::string reason) { return RunStatus{RunStatus::State::Failed, 0, 0, std::move(reason), true}; }

// The answer to the upload: the run's id, or the status to report at once.
struct Upload {
  // Filled only for an accepted upload; when it is empty, `status` holds the outcome.
  std::string runId;
  RunStatus status;
  bool unknownPlayer = false;
};

// Sorts the upload's answer three ways. No answer or a 5xx status is a failure, any other status
// but 202 is a refusal, and a 202 counts only with a proper id, the status pending and a status
// address.
Upload ReadUpload(const Http::Response& r) {
  Upload up;
  // Kept apart from the status, because a 401 also has to end the sign-in, which the worker's job
  // cannot do itself.
  up.unknownPlayer = r.status == 401;
  if (r.status == 0 || r.status >= 500) {
    up.status = RunFailed(AnswerError(r));
  } else if (r.status != 202) {
    // The service looked at the run and would not take it (a bad score, another day, too large).
    up.status = RunStatus{RunStatus::State::Refused, 0, 0, AnswerError(r), true};
  } else if (std::optional<json> body = Object(r);
             !body || !body->contains("run_id") || !(*body)["run_id"].is_string() ||
             !IsPlayerId((*body)["run_id"].get<std::string>()) || !body->contains("status") ||
             (*body)["status"] != "pending" || !body->contains("status_url") || !(*body)["status_url"].is_string()) {
    up.status = RunFailed(Malformed("a run") + " (it needs a run id of 32 hexadecimal digits and the status pending)");
  } else {
    // The id is enough to go on: AskStatus() builds its path from it, not from the status address
    // that was required above.
    up.runId = (*body)["run_id"].get<std::string>();
  }
  return up;
}

// The answer to a status request; a pending status that is not settled asks again later.
RunStatus ReadRunStatus(const Http::Response& r) {
  using State = RunStatus::State;
  if (r.status == 404) return RunFailed("the leaderboard service does not know the run");
  // A service that is down for a moment is asked again.
  if (r.status == 0 || r.status >= 500) return RunStatus{State::Pending, 0, 0, AnswerError(r), false};
  std::optional<json> body = r.status == 200 ? Object(r) : std::nullopt;
  if (r.status != 200) return RunFailed(AnswerError(r));
  // A missing body or field becomes a null value, which equals none of the texts below and so ends
  // as malformed. When a text does match, the body exists and can be dereferenced.
  const json status = body && body->contains("status") ? (*body)["status"] : json();
  if (status == "pending") return RunStatus{};
  if (status == "verified") {
    const std::optional<int64_t> best = Whole(*body, "best", 0), rank = Whole(*body, "rank", 1);
    // A verified answer with, say, rank 0 does not return here but falls through to the malformed
    // failure.
    if (best && rank) return RunStatus{State::Verified, *best, *rank, "", true};
  } else if (status == "refused") {
    const auto reason = body->find("reason");
    if (reason != body->end() && reason->is_string())
      return RunStatus{State::Refused, 0, 0, Quoted(reason->get<std::string>()), true};
  }
  return RunFailed(Malformed("a run's status") +
                   " (it needs pending, verified with a whole best and a rank from 1, or refused with a reason)");
}

}  // namespace

// Trailing slashes are removed because each request path starts with one, and because the server
// text is the key in the token file: with or without the slash, the same stored player is found.
NetworkGameService::NetworkGameService(std::string server, std::filesystem::path tokenFile)
    : server_(std::move(server)),
      tokenFile_(std::move(tokenFile)),
      // Its jobs own copies of what they use: one still out when the service goes is left behind.
      worker_(std::make_unique<ServiceWorker>(std::chrono::milliseconds(0))) {
  while (!server_.empty() && server_.back() == '/') server_.pop_back();
}

NetworkGameService::~NetworkGameService() { worker_.reset(); }

void NetworkGameService::SignIn(std::string name, Done done) {
  std::optional<std::string> chosen;
  if (!name.empty()) {
    std::string why;
    chosen = CheckPlayerName(name, &why);
    if (!chosen) {
      worker_->PostAnswer([done, why] { if (done) done(Fail(why)); });
      return;
    }
  }
  worker_->Post([chosen, server = server_, file = tokenFile_] {
    ServiceResult result{true, ""};
    Player player;
    if (!chosen) {
      // The player chosen before: signed in once the service answers.
      if (std::optional<Player> stored = StoredPlayer(file, server)) {
        player = *stored;
        // This request carries no token, so it shows only that the service answers. A token the
        // service no longer knows comes to light with the first 401 to a submission.
        Http::Response r = Http::Get(server, "/v1/health");
        if (r.status != 200) result = Fail(AnswerError(r));
      } else {
        result = ServiceResult{false, "no player name chosen yet for " + server, true};
      }
    } else {
      // A given name is posted even if a player is already stored for this server; on success the
      // new id and token replace the stored ones.
      Http::Response r = Http::PostJson(server, "/v1/players", json{{"name", *chosen}}.dump());
      std::optional<json> body = r.status == 201 ? Object(r) : std::nullopt;
      if (r.status != 201) {
        result = Fail(AnswerError(r));
      } else if (!body || !(*body).contains("player_id") || !(*body)["player_id"].is_string() ||
                 !IsPlayerId((*body)["player_id"].get<std::string>()) || !(*body).contains("token") ||
                 !(*body)["token"].is_string()) {
        result = Fail(Malformed("the sign-in"));
      } else {
        player = Player{(*body)["player_id"].get<std::string>(), *chosen, (*body)["token"].get<std::string>()};
        std::string error;
        // If the token cannot be kept, the sign-in counts as failed and player_ is left alone,
        // although the service has accepted the name.
        if (!StorePlayer(file, server, player, error)) result = Fail("signed in, but " + error);
      }
    }
    return std::pair{result, player};
  }, [this, done](const std::pair<ServiceResult, Player>& answer) {
    const auto& [result, player] = answer;
    // The state changes on success only, so a failed attempt keeps an earlier player signed in.
    if (result.ok) {
      player_ = player;
      signedIn_ = true;
    }
    if (done) done(result);
  });
}

void NetworkGameService::SubmitScore(std::string board, int64_t score, int64_t context, Done done) {
  if (!signedIn_) {
    worker_->PostAnswer([done] { if (done) done(Fail("not signed in")); });
    return;
  }
  if (!IsBoard(board)) {
    worker_->PostAnswer([done, board] { if (done) done(Fail("not a leaderboard name: " + board)); });
    return;
  }
  // The token is copied at the time of the call; a later sign-in does not change a request already
  // posted.
  worker_->Post([board, score, context, server = server_, token = player_.token] {
    Http::Response r = Http::PostJson(server, "/v1/leaderboards/" + board + "/scores",
                                      json{{"score", score}, {"context", context}}.dump(), Bearer(token));
    // Status 200 alone is not enough: best and rank must be present and whole, though the caller
    // receives neither.
    ServiceResult result{true, ""};
    if (r.status != 200) result = Fail(AnswerError(r));
    else if (std::optional<json> body = Object(r); !body || !Whole(*body, "best", 0) || !Whole(*body, "rank", 1))
      result = Fail(Malformed("a score") + " (it needs a whole best and a rank from 1)");
    const bool unknownPlayer = r.status == 401;
    return std::pair{result, unknownPlayer};
  }, [this, done](const std::pair<ServiceResult, bool>& answer) {
    // The stored token and player_ stay; further submissions are turned down as not signed in
    // until a SignIn() succeeds.
    if (answer.second) signedIn_ = false;  // the service no longer knows the token
    if (done) done(answer.first);
  });
}

void NetworkGameService::LoadLeaderboard(std::string board, int limit, PageDone done) {
  if (!IsBoard(board)) {
    worker_->PostAnswer([done, board] { if (done) done(Fail("not a leaderboard name: " + board), LeaderboardPage{}); });
    return;
  }
  // The board can be read without signing in. The empty player then has no id, and the request for
  // the own rank is skipped.
  worker_->Post([board, limit, server = server_, player = signedIn_ ? player_ : Player{}] {
    ServiceResult result{true, ""};
    LeaderboardPage page;
    page.playerName = player.name;
    Http::Response top = Http::Get(server, "/v1/leaderboards/" + board + "/top?limit=" + std::to_string(limit));
    std::optional<json> body = top.status == 200 ? Object(top) : std::nullopt;
    if (top.status != 200) {
      result = Fail(AnswerError(top));
    } else if (!body || !(*body).contains("entries") || !(*body)["entries"].is_array()) {
      result = Fail(Malformed("the top list"));
    } else {
      // One bad entry fails the whole list. Ranks are taken as the service sent them, not counted
      // here.
      for (const json& e : (*body)["entries"]) {
        const std::optional<int64_t> rank = e.is_object() ? Whole(e, "rank", 1) : std::nullopt;
        const std::optional<int64_t> score = e.is_object() ? Whole(e, "score", 0) : std::nullopt;
        if (!rank || !score || !e.contains("name") || !e["name"].is_string()) {
          result = Fail(Malformed("the top list"));
          break;
        }
        page.top.push_back({*rank, e["name"].get<std::string>(), *score});
      }
    }
    if (result.ok && !player.id.empty()) {
      Http::Response own = Http::Get(server, "/v1/leaderboards/" + board + "/players/" + player.id);
      std::optional<json> mine = own.status == 200 ? Object(own) : std::nullopt;
      const std::optional<int64_t> rank = mine ? Whole(*mine, "rank", 1) : std::nullopt;
      const std::optional<int64_t> best = mine ? Whole(*mine, "best", 0) : std::nullopt;
      // A 404 leaves the page good with own rank and best unset. Any other status, or a 200
      // without both numbers, fails the page, the top list included.
      if (own.status == 200 && rank && best) {
        page.ownRank = rank;
        page.ownBest = best;
      } else if (own.status != 404) {
        result = Fail(own.status == 200 ? Malformed("the player's rank") : AnswerError(own));
      }
    }
    if (!result.ok) page = LeaderboardPage{};
    return std::pair{result, page};
  }, [done](const std::pair<ServiceResult, LeaderboardPage>& answer) {
    if (done) done(answer.first, answer.second);
  });
}

void NetworkGameService::SubmitRun(std::string board, int64_t score, std::string replay, RunDone done) {
  if (!signedIn_ || !IsBoard(board) || score < 0) {
    // With several causes the first in this order is reported: not signed in, a negative score,
    // then the board's name.
    const std::string why = !signedIn_ ? "not signed in" : score < 0 ? "a negative score" : "not a leaderboard name: " + board;
    worker_->PostAnswer([done, why] { if (done) done(RunFailed(why)); });
    return;
  }
  // The replay is moved into the job, which spares a second copy of the data.
  worker_->Post([board, score, replay = std::move(replay), server = server_, token = player_.token] {
    return ReadUpload(Http::Post(server, "/v1/leaderboards/" + board + "/runs?score=" + std::to_string(score), replay,
                                 "application/x-korvane-replay", Bearer(token)));
  }, [this, done](const Upload& up) {
    if (up.unknownPlayer) signedIn_ = false;  // the service no longer knows the token
    if (up.runId.empty()) {
      if (done) done(up.status);
      return;
    }
    // The callback runs here with a pending status and again when the run is settled or given up,
    // so it must expect more than one call.
    if (done) done(RunStatus{});
    Follow(up.runId, done);
  });
}

void NetworkGameService::Follow(std::string runId, RunDone done) {
  const Clock::time_point now = Clock::now();
  // The first question waits one interval, and the deadline counts from here, after the upload was
  // answered. The run is shared because an answer function may hold it while the list changes.
  pendingRuns_.push_back(
      std::make_shared<PendingRun>(PendingRun{std::move(runId), std::move(done), now + polling_.interval, now + polling_.limit}));
}

void NetworkGameService::Poll() {
  // Answers come first, so a run whose result has just arrived is settled before its deadline is
  // looked at.
  worker_->Poll();
  const Clock::time_point now = Clock::now();
  for (size_t i = 0; i < pendingRuns_.size();) {
    // The copied pointer keeps the run alive for its callback after the erase below.
    const std::shared_ptr<PendingRun> run = pendingRuns_[i];
    // A run with a question out is not given up; if that answer is not final, a later Poll() does
    // it. The status stays pending but is marked settled, as no more will follow.
    if (!run->asking && now >= run->deadline) {
      pendingRuns_.erase(pendingRuns_.begin() + static_cast<std::ptrdiff_t>(i));
      if (run->done) run->done(RunStatus{RunStatus::State::Pending, 0, 0, "no answer in the time allowed", true});
      // `i` stays put, since the next run has moved into this place: after removing the second of
      // three, the third is at index 1.
      continue;
    }
    if (!run->asking && now >= run->next) AskStatus(run);
    ++i;
  }
}

void NetworkGameService::AskStatus(const std::shared_ptr<PendingRun>& run) {
  // Allows one open question per run; without it, Poll() would send another each frame while
  // waiting.
  run->asking = true;
  worker_->Post([server = server_, id = run->id] { return ReadRunStatus(Http::Get(server, "/v1/runs/" + id)); },
                [this, run](const RunStatus& status) {
                  run->asking = false;
                  // The interval counts from the answer, not from the question, so a slow service
                  // still gets its pause.
                  run->next = Clock::now() + polling_.interval;
                  if (!status.settled) return;
                  // Removed by pointer, because positions may have shifted since the question was
                  // sent, and before the callback, so the run is no longer listed when the caller
                  // hears of it.
                  std::erase(pendingRuns_, run);
                  if (run->done) run->done(status);
                });
}

}  // namespace korvane
