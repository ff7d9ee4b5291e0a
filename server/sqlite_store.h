#pragma once
// The embedded store: one SQLite file in WAL mode. All writes go through one writer thread that
// commits whatever has queued up in one transaction (synchronous=FULL, so a commit is on disk)
// before it answers any of them: many clients share each disk flush. Reads use a pool of
// read-only connections, which WAL lets run beside the writer; a reader sees a commit only once
// it is synced, so a submission that is no new best is answered from a reader alone. Ranks come
// from an index in memory, so one server owns the file, and holds a lock on it.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/rank_index.h"
#include "server/sqlite_connection.h"
#include "server/store.h"

namespace korvane::leaderboard {

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;

  void AddPlayer(const Player& player) override;
  std::optional<Player> FindPlayer(const TokenHash& tokenHash) override;
  Standing Submit(const std::string& board, const Player& player, uint64_t score) override;
  std::vector<Entry> Top(const std::string& board, int limit) override;
  std::optional<Entry> Find(const std::string& board, const std::string& playerId) override;
  std::optional<std::string> Problem() override;

  using Connection = SqliteConnection;

 private:
  struct Write {
    std::function<void(Connection&)> work;
    std::function<void()> afterCommit;  // may be empty
    std::exception_ptr error;
    // Set to 1, and its waiter woken, once committed or failed; an int, which waits on the
    // futex of its own address.
    std::atomic<int> done{0};
  };
  // Shared with the writer, which still wakes the waiter after it has seen `done`.
  using WritePtr = std::shared_ptr<Write>;
  class Reader;
  // An exclusive flock on the file for the server's whole life: ranks live in this process's
  // memory, so a second server on the same file would answer wrong ranks.
  class FileLock {
   public:
    explicit FileLock(const std::string& path);  // throws StoreInUse when another holds it
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

   private:
    int fd_ = -1;
  };

  void Commit(const WritePtr& write);
  static std::optional<uint64_t> Best(Connection& c, const std::string& board, const std::string& playerId);
  void WriterLoop();

  FileLock lock_;  // first in, last out: taken before SQLite opens the file
  std::string path_;
  std::unique_ptr<Connection> writer_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::vector<WritePtr> queue_;
  RankIndex ranks_;  // kept in step with what is committed
  WriteHealth writes_;
  bool stopping_ = false;
  std::thread writerThread_;

  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace korvane::leaderboard
