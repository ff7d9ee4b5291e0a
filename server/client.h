#pragma once
// A small blocking client of the service, for the tests and the load benchmark. One per thread;
// it keeps its connection alive between calls.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace korvane::leaderboard {

struct Reply {
  int status = 0;  // 0: no answer (connection refused or broken)
  nlohmann::json body;  // null when the body was not JSON
  std::string text;
  httplib::Headers headers;
};

class Client {
 public:
  Client(const std::string& host, int port);

  Reply SignIn(const std::string& name);
  Reply Submit(const std::string& board, const std::string& token, uint64_t score);
  Reply Top(const std::string& board, int limit);
  Reply Player(const std::string& board, const std::string& playerId);
  Reply Get(const std::string& path, const httplib::Headers& headers = {});
  Reply Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {});

 private:
  httplib::Client http_;
};

}  // namespace korvane::leaderboard
