#include "server/store.h"

#include <charconv>

#include "server/redis_store.h"
#include "server/sqlite_store.h"

namespace korvane::leaderboard {

std::optional<StoreAddress> ParseStoreAddress(const std::string& text, std::string& error) {
  StoreAddress a;
  constexpr std::string_view sqlite = "sqlite:";
  constexpr std::string_view redis = "redis://";
  if (text.starts_with(sqlite)) {
    a.kind = StoreAddress::Kind::Sqlite;
    a.path = text.substr(sqlite.size());
    if (a.path.empty()) {
      error = "--db sqlite:PATH needs a file path";
      return std::nullopt;
    }
    return a;
  }
  if (text.starts_with(redis)) {
    a.kind = StoreAddress::Kind::Redis;
    const std::string rest = text.substr(redis.size());
    const size_t colon = rest.rfind(':');
    if (colon != std::string::npos && colon > 0) {
      a.host = rest.substr(0, colon);
      const char* begin = rest.data() + colon + 1;
      const char* end = rest.data() + rest.size();
      auto [ptr, ec] = std::from_chars(begin, end, a.port);
      if (ec == std::errc() && ptr == end && begin != end && a.port >= 1 && a.port <= 65535 &&
          a.host.find_first_of("/@ ") == std::string::npos)
        return a;
    }
    error = "--db redis://HOST:PORT needs a host and a port from 1 to 65535, got '" + text + "'";
    return std::nullopt;
  }
  error = "--db needs sqlite:PATH or redis://HOST:PORT, got '" + text + "'";
  return std::nullopt;
}

std::unique_ptr<Store> OpenStore(const StoreAddress& address) {
  if (address.kind == StoreAddress::Kind::Redis)
    return std::make_unique<RedisStore>(address.host, address.port);
  return std::make_unique<SqliteStore>(address.path);
}

void WriteHealth::Succeeded() {
  std::lock_guard lock(mutex_);
  problem_.reset();
  lastSuccess_ = std::chrono::steady_clock::now();
}

void WriteHealth::Failed(const std::string& why) {
  std::lock_guard lock(mutex_);
  problem_ = "storage cannot write: " + why.substr(0, 120);
}

std::optional<std::string> WriteHealth::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

bool WriteHealth::ProbeDue() {
  std::lock_guard lock(mutex_);
  if (probing_ || (!problem_ && std::chrono::steady_clock::now() - lastSuccess_ < std::chrono::seconds(1)))
    return false;
  probing_ = true;
  return true;
}

void WriteHealth::ProbeDone() {
  std::lock_guard lock(mutex_);
  probing_ = false;
}

void AssignRanks(std::vector<Entry>& entries, uint64_t firstRank) {
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i].rank = (i > 0 && entries[i].score == entries[i - 1].score) ? entries[i - 1].rank
                                                                            : firstRank + i;
}

}  // namespace korvane::leaderboard
