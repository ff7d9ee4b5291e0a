/*
 * Opens the run queue matching the store's address: SQLite gets just the path, both Redis kinds
 * the whole address.
 */
#include "server/verify_queue.h"

#include "server/redis_verify_queue.h"
#include "server/sqlite_verify_queue.h"

namespace korvane::leaderboard {

std::unique_ptr<VerifyQueue> OpenVerifyQueue(const StoreAddress& address) {
  if (address.kind != StoreAddress::Kind::Sqlite) return std::make_unique<RedisVerifyQueue>(address);
  return std::make_unique<SqliteVerifyQueue>(address.path);
}

}  // namespace korvane::leaderboard
