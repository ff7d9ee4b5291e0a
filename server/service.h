#pragma once
// The HTTP API of the leaderboard service, installed on a cpp-httplib server:
//   POST /v1/players                               sign-in: a new player and its token
//   POST /v1/leaderboards/{board}/scores           a score, with "Authorization: Bearer TOKEN"
//   GET  /v1/leaderboards/{board}/top?limit=K      the best K (1 to 100, 10 when not given)
//   GET  /v1/leaderboards/{board}/players/{id}     one player's rank and best
//   GET  /v1/health
// Every answer is JSON; every error is {"error": "one line"} that names no path, token or
// internal detail.
#include <httplib.h>

#include "server/player_cache.h"
#include "server/rate_limiter.h"
#include "server/store.h"

namespace korvane::leaderboard {

inline constexpr size_t kMaxBodyBytes = 4096;

class Service {
 public:
  Service(Store& store, double submissionsPerSecond) : store_(store), limiter_(submissionsPerSecond) {}
  // Routes, limits, error and exception handlers. The server must not outlive the service.
  void Install(httplib::Server& server);

 private:
  void SignIn(const httplib::Request& req, httplib::Response& res);
  void SubmitScore(const httplib::Request& req, httplib::Response& res);
  void Top(const httplib::Request& req, httplib::Response& res);
  void FindPlayer(const httplib::Request& req, httplib::Response& res);
  void Health(const httplib::Request& req, httplib::Response& res);
  // The player whose token the request carries, or nothing (and a 401 in res).
  std::optional<Player> Authenticate(const httplib::Request& req, httplib::Response& res);

  Store& store_;
  PlayerCache players_;
  RateLimiter limiter_;
};

}  // namespace korvane::leaderboard
