#pragma once
// A real korvane-leaderboard on a free port, over SQLite in a temporary directory or over a
// real redis-server that the fixture starts; the tests talk to it over HTTP.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/client.h"
#include "server/local_services.h"

namespace korvane::leaderboard {

enum class Backend { Sqlite, Redis };

inline std::string BackendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Redis";
}

class ServiceTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Redis) {
      if (!RedisProcess::Installed())
        GTEST_SKIP() << "redis-server is not installed (scripts/setup installs it): Redis store not tested";
      redis_.emplace();
      db_ = redis_->url();
    } else {
      db_ = "sqlite:" + (dir_.path() / "leaderboard.db").string();
    }
    StartServer();
  }

  void StartServer(const std::vector<std::string>& extraArgs = {}) {
    client_.reset();
    server_.reset();
    server_.emplace(db_, extraArgs);
    client_.emplace("127.0.0.1", server_->port());
  }

  struct SignedIn {
    std::string id;
    std::string token;
  };
  SignedIn SignIn(const std::string& name) {
    Reply r = client_->SignIn(name);
    EXPECT_EQ(r.status, 201) << r.text;
    if (r.status != 201) return {};
    return {r.body.value("player_id", ""), r.body.value("token", "")};
  }

  Client& client() { return *client_; }

  TempDir dir_;
  std::optional<RedisProcess> redis_;
  std::string db_;
  std::optional<LeaderboardProcess> server_;
  std::optional<Client> client_;
};

}  // namespace korvane::leaderboard
