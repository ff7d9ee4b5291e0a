/*
 * Turns the text of the --db option into a StoreAddress and opens the store of that kind. It also
 * holds two helpers for stores: WriteHealth, which remembers whether the latest write failed and
 * lets one caller at a time probe, and AssignRanks, which numbers a sorted list. Parsing only
 * checks the form of an address and opens nothing.
 */
#include "server/store.h"

#include <charconv>

#include "server/redis_store.h"
#include "server/sqlite_store.h"

namespace korvane::leaderboard {

namespace {

// "HOST:PORT", a host without "/", "@", "," or spaces and a port from 1 to 65535.
bool ParseHostPort(std::string_view text, std::pair<std::string, int>& out) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  out.first = std::string(text.substr(0, colon));
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  // All that follows the colon must be a number in range: "db:6379x" stops before the end,
  // "db:70000" is above 65535, and "db:" has no digits.
  auto [ptr, ec] = std::from_chars(begin, end, out.second);
  return ec == std::errc() && ptr == end && begin != end && out.second >= 1 && out.second <= 65535 &&
         out.first.find_first_of("/@, ") == std::string::npos;
}

}  // namespace

std::optional<StoreAddress> ParseStoreAddress(const std::string& text, std::string& error) {
  StoreAddress a;
  constexpr std::string_view sqlite = "sqlite:";
  constexpr std::string_view redis = "redis://";
  constexpr std::string_view cluster = "redis-cluster://";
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
    if (std::pair<std::string, int> node; ParseHostPort(std::string_view(text).substr(redis.size()), node)) {
      a.nodes.push_back(node);
      return a;
    }
    error = "--db redis://HOST:PORT needs a host and a port from 1 to 65535, got '" + text + "'";
    return std::nullopt;
  }
  if (text.starts_with(cluster)) {
    a.kind = StoreAddress::Kind::RedisCluster;
    std::string_view rest = std::string_view(text).substr(cluster.size());
    for (;;) {
      const size_t comma = rest.find(',');
      std::pair<std::string, int> node;
      // For the last node comma is npos, and substr takes all that is left. "a:1,b:2" gives two
      // nodes; after a trailing comma the next round gets an empty text, and the whole address is
      // refused.
      if (!ParseHostPort(rest.substr(0, comma), node)) {
        error = "--db redis-cluster://HOST:PORT[,HOST:PORT...] needs hosts and ports from 1 to 65535, got '" + text + "'";
        return std::nullopt;
      }
      a.nodes.push_back(node);
      if (comma == std::string_view::npos) return a;
      rest.remove_prefix(comma + 1);
    }
  }
  error = "--db needs sqlite:PATH, redis://HOST:PORT or redis-cluster://HOST:PORT[,HOST:PORT...], got '" + text + "'";
  return std::nullopt;
}

std::unique_ptr<Store> OpenStore(const StoreAddress& address) {
  if (address.kind != StoreAddress::Kind::Sqlite) return std::make_unique<RedisStore>(address);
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

// Due while a problem stands, or once the last success is a second old. Setting probing_ under the
// same lock gives the probe to one caller; each true answer needs a ProbeDone, or no further probe
// becomes due.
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

// Equal scores share a rank and the next one skips ahead: with firstRank 1, scores 50, 40, 40, 30
// get 1, 2, 2, 4. The list has to be sorted by score, as only neighbours are compared.
void AssignRanks(std::vector<Entry>& entries, uint64_t firstRank) {
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i].rank = (i > 0 && entries[i].score == entries[i - 1].score) ? entries[i - 1].rank
                                                                            : firstRank + i;
}

}  // namespace korvane::leaderboard
