/*
 * Sends the leaderboard requests over one HTTP connection and turns each result into a Reply. The
 * named calls build a path and, where needed, a JSON body, then go through Get or Post, which both
 * end in ToReply. Failures come back as values in the Reply, so a caller checks status before it
 * uses body.
 */
#include "server/client.h"

namespace korvane::leaderboard {
namespace {

Reply ToReply(const httplib::Result& result) {
  Reply r;
  if (!result) return r;
  r.status = result->status;
  r.text = result->body;
  r.headers = result->headers;
  // With exceptions off, text that is not JSON gives a discarded value, which the next line turns
  // into null; the raw text stays in r.text.
  r.body = nlohmann::json::parse(r.text, nullptr, false);
  if (r.body.is_discarded()) r.body = nullptr;
  return r;
}

}  // namespace

Client::Client(const std::string& host, int port) : http_(host, port) {
  http_.set_keep_alive(true);
  http_.set_tcp_nodelay(true);
  http_.set_connection_timeout(2);
  http_.set_read_timeout(10);
}

Reply Client::SignIn(const std::string& name) {
  return Post("/v1/players", nlohmann::json{{"name", name}}.dump());
}

Reply Client::Submit(const std::string& board, const std::string& token, uint64_t score) {
  // Board and token go in as given, without escaping.
  return Post("/v1/leaderboards/" + board + "/scores", nlohmann::json{{"score", score}, {"context", 0}}.dump(),
              {{"Authorization", "Bearer " + token}});
}

Reply Client::Top(const std::string& board, int limit) {
  return Get("/v1/leaderboards/" + board + "/top?limit=" + std::to_string(limit));
}

Reply Client::Player(const std::string& board, const std::string& playerId) {
  return Get("/v1/leaderboards/" + board + "/players/" + playerId);
}

Reply Client::Get(const std::string& path, const httplib::Headers& headers) {
  return ToReply(http_.Get(path, headers));
}

Reply Client::Post(const std::string& path, const std::string& body, const httplib::Headers& headers) {
  return ToReply(http_.Post(path, headers, body, "application/json"));
}

}  // namespace korvane::leaderboard
