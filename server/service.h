#pragma once
// The HTTP API of the leaderboard service, installed on a cpp-httplib server:
//   POST /v1/players                               sign-in: a new player and its token
//   POST /v1/leaderboards/{board}/scores           a score, with "Authorization: Bearer TOKEN"
//                                                  (not on a challenge board)
//   POST /v1/leaderboards/{board}/runs?score=N     a challenge run: its replay, to be verified
//   GET  /v1/runs/{run_id}                         a run's verification: pending, verified, refused
//   GET  /v1/leaderboards/{board}/top?limit=K      the best K (1 to 100, 10 when not given)
//   GET  /v1/leaderboards/{board}/players/{id}     one player's rank and best
//   GET  /v1/leaderboards/{board}/replays/{id}     the replay of a player's best verified run
//   GET  /v1/health
// Every answer is JSON; every error is {"error": "one line"} that names no path, token or
// internal detail.
#include <httplib.h>

#include "server/player_cache.h"
#include "server/rate_limiter.h"
#include "server/store.h"
#include "server/verify_queue.h"

namespace korvane::leaderboard {

// Every body but a run's; the listener holds both (request_head.h).
inline constexpr size_t kMaxBodyBytes = 4096;
inline constexpr size_t kMaxRunBodyBytes = size_t{4} << 20;

class Service {
 public:
  // `runs` is the queue of challenge runs, which every store has beside it.
  Service(Store& store, VerifyQueue& runs, double submissionsPerSecond)
      : store_(store), runs_(runs), limiter_(submissionsPerSecond) {}
  // Routes, limits, error and exception handlers. The server must not outlive the service.
  void Install(httplib::Server& server);

 private:
  void SignIn(const httplib::Request& req, httplib::Response& res);
  void SubmitScore(const httplib::Request& req, httplib::Response& res);
  void SubmitRun(const httplib::Request& req, httplib::Response& res);
  void FindRun(const httplib::Request& req, httplib::Response& res);
  void FindReplay(const httplib::Request& req, httplib::Response& res);
  void Top(const httplib::Request& req, httplib::Response& res);
  void FindPlayer(const httplib::Request& req, httplib::Response& res);
  void Health(const httplib::Request& req, httplib::Response& res);
  // The player whose token the request carries, or nothing (and a 401 in res).
  std::optional<Player> Authenticate(const httplib::Request& req, httplib::Response& res);
  // The same, and within the rate limit (else a 429 in res).
  std::optional<Player> Submitter(const httplib::Request& req, httplib::Response& res);

  Store& store_;
  VerifyQueue& runs_;
  PlayerCache players_;
  RateLimiter limiter_;
};

}  // namespace korvane::leaderboard
