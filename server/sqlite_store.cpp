#include "server/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "server/sqlite_connection.h"

namespace korvane::leaderboard {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  token_hash BLOB NOT NULL UNIQUE
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores (
  board TEXT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id),
  best INTEGER NOT NULL,
  PRIMARY KEY (board, player_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_best ON scores (board, best DESC, player_id DESC);
CREATE TABLE IF NOT EXISTS health_probe (id INTEGER PRIMARY KEY CHECK (id = 1), written INTEGER NOT NULL);
)";

enum Query { kAddPlayer, kFindPlayer, kBest, kSubmit, kTop, kFind, kAllBests, kProbe, kQueryCount };

constexpr const char* kQueries[kQueryCount] = {
    "INSERT INTO players (id, name, token_hash) VALUES (?1, ?2, ?3)",
    "SELECT id, name, token_hash FROM players WHERE token_hash = ?1",
    "SELECT best FROM scores WHERE board = ?1 AND player_id = ?2",
    "INSERT INTO scores (board, player_id, best) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (board, player_id) DO UPDATE SET best = excluded.best",
    "SELECT s.best, p.name, s.player_id FROM scores s JOIN players p ON p.id = s.player_id "
    "WHERE s.board = ?1 ORDER BY s.best DESC, s.player_id DESC LIMIT ?2",
    "SELECT s.best, p.name FROM scores s JOIN players p ON p.id = s.player_id "
    "WHERE s.board = ?1 AND s.player_id = ?2",
    "SELECT board, best FROM scores ORDER BY board, best",
    "INSERT OR REPLACE INTO health_probe (id, written) VALUES (1, ?1)",
};

// Codes of a write that the disk or the file refused, as opposed to one that broke a rule.
bool IsWriteFailure(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
         primary == SQLITE_CANTOPEN || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

SqliteStore::FileLock::FileLock(const std::string& path) {
  // On the database file itself, so that another path to it (a link) finds the lock too.
  // flock and SQLite's own fcntl locks do not meet on a local file system; the descriptor stays
  // open until every connection is closed, since closing one would drop SQLite's locks.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw StoreError("sqlite open: " + std::string(std::strerror(errno)));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd_);
    if (err == EWOULDBLOCK) throw StoreInUse("another korvane-leaderboard uses " + path);
    throw StoreError("sqlite lock: " + std::string(std::strerror(err)));
  }
}

SqliteStore::FileLock::~FileLock() { ::close(fd_); }

// A read connection borrowed from the pool for one call.
class SqliteStore::Reader {
 public:
  explicit Reader(SqliteStore& store) : store_(store) {
    {
      std::lock_guard lock(store_.readersMutex_);
      if (!store_.idleReaders_.empty()) {
        c_ = std::move(store_.idleReaders_.back());
        store_.idleReaders_.pop_back();
      }
    }
    if (!c_) c_ = std::make_unique<Connection>(store_.path_, false, kSchema, kQueries);
  }
  ~Reader() {
    std::lock_guard lock(store_.readersMutex_);
    store_.idleReaders_.push_back(std::move(c_));
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Connection& operator*() { return *c_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<Connection> c_;
};

using Statement = SqliteConnection::Statement;

SqliteStore::SqliteStore(const std::string& path)
    : lock_(path), path_(path), writer_(std::make_unique<Connection>(path, true, kSchema, kQueries)) {
  {  // done with the writer's connection before its thread starts using it
    Statement s(*writer_, kAllBests);
    while (s.Step()) ranks_.Update(s.Text(0), true, 0, s.Number(1));
  }
  writerThread_ = std::thread([this] { WriterLoop(); });
}

SqliteStore::~SqliteStore() {
  {
    // Set under the mutex so that the writer cannot check the flag, miss the change and then sleep
    // through the notify. It still writes whatever is queued before it returns.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  writerThread_.join();
}

void SqliteStore::Commit(const WritePtr& write) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(write);
  }
  queued_.notify_one();
  // Blocks while done is 0. The acquire pairs with the writer's release, making error and
  // everything the work wrote visible here. Because the caller stays in this call, its lambdas may
  // capture locals by reference.
  write->done.wait(0, std::memory_order_acquire);
  if (write->error) std::rethrow_exception(write->error);
}

void SqliteStore::WriterLoop() {
  std::vector<WritePtr> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left to write
      batch.swap(queue_);
    }
    std::exception_ptr batchError;
    int failedWrite = SQLITE_OK;  // a write the disk or the file refused, for Problem()
    try {
      writer_->Execute("BEGIN IMMEDIATE");
      for (const WritePtr& w : batch) {
        try {
          w->work(*writer_);
        } catch (...) {
          w->error = std::current_exception();
          if (IsWriteFailure(writer_->LastCode())) failedWrite = writer_->LastCode();
        }
      }
      writer_->Execute("COMMIT");
      for (const WritePtr& w : batch)
        if (!w->error && w->afterCommit) w->afterCommit();
    } catch (...) {
      batchError = std::current_exception();
      failedWrite = writer_->LastCode() != SQLITE_OK ? writer_->LastCode() : SQLITE_ERROR;
      if (writer_->InTransaction()) {
        try {
          writer_->Execute("ROLLBACK");
        } catch (...) {
        }
      }
    }
    if (failedWrite != SQLITE_OK) writes_.Failed(sqlite3_errstr(failedWrite));
    else writes_.Succeeded();
    // Each waiter is woken on its own: none of them wakes for another's answer.
    for (const WritePtr& w : batch) {
      if (batchError) w->error = batchError;
      w->done.store(1, std::memory_order_release);
      w->done.notify_one();
    }
    batch.clear();
  }
}

void SqliteStore::AddPlayer(const Player& player) {
  auto w = std::make_shared<Write>();
  w->work = [&](Connection& c) {
    Statement(c, kAddPlayer).Bind(1, player.id).Bind(2, player.name).Bind(3, player.tokenHash).Step();
  };
  Commit(w);
}

std::optional<Player> SqliteStore::FindPlayer(const TokenHash& tokenHash) {
  Reader r(*this);
  Statement s(*r, kFindPlayer);
  s.Bind(1, tokenHash);
  if (!s.Step()) return std::nullopt;
  return Player{s.Text(0), s.Text(1), s.Hash(2)};
}

std::optional<uint64_t> SqliteStore::Best(Connection& c, const std::string& board, const std::string& playerId) {
  Statement s(c, kBest);
  s.Bind(1, board).Bind(2, playerId);
  if (!s.Step()) return std::nullopt;
  return s.Number(0);
}

Standing SqliteStore::Submit(const std::string& board, const Player& player, uint64_t score) {
  Standing standing;
  {
    // Most runs are no new best. A reader sees only synced commits, so a best it finds is
    // already durable and such a submission needs neither the writer nor a flush.
    Reader r(*this);
    // An equal score also ends here: with 900 stored, submitting 700 or 900 returns best 900 and
    // writes nothing.
    if (std::optional<uint64_t> stored = Best(*r, board, player.id); stored && *stored >= score) {
      standing.best = *stored;
      standing.rank = 1 + ranks_.Better(board, standing.best);
      return standing;
    }
  }
  std::optional<uint64_t> previous;
  auto w = std::make_shared<Write>();
  w->work = [&](Connection& c) {
    // Looked up again: another submission of the same player may have committed since.
    previous = Best(c, board, player.id);
    standing.best = previous ? std::max(*previous, score) : score;
    // Earlier writes of the same batch are visible: if 500 and then 300 arrive for a new player,
    // the second finds 500 and stops here. Its afterCommit still runs, with old and new best both
    // 500.
    if (previous && *previous >= score) return;
    Statement(c, kSubmit).Bind(1, board).Bind(2, player.id).Bind(3, score).Step();
  };
  // A first score of 500 gives Update(board, true, 0, 500); raising 300 to 500 gives Update(board,
  // false, 300, 500).
  w->afterCommit = [&] { ranks_.Update(board, !previous, previous.value_or(0), standing.best); };
  Commit(w);
  standing.rank = 1 + ranks_.Better(board, standing.best);
  return standing;
}

std::vector<Entry> SqliteStore::Top(const std::string& board, int limit) {
  Reader r(*this);
  Statement s(*r, kTop);
  s.Bind(1, board).Bind(2, static_cast<uint64_t>(limit));
  std::vector<Entry> entries;
  while (s.Step()) entries.push_back(Entry{0, s.Text(1), s.Number(0), s.Text(2)});
  AssignRanks(entries);
  return entries;
}

std::optional<Entry> SqliteStore::Find(const std::string& board, const std::string& playerId) {
  Reader r(*this);
  Entry e;
  e.playerId = playerId;
  {
    Statement s(*r, kFind);
    s.Bind(1, board).Bind(2, playerId);
    if (!s.Step()) return std::nullopt;
    e.score = s.Number(0);
    e.name = s.Text(1);
  }
  e.rank = 1 + ranks_.Better(board, e.score);
  return e;
}

std::optional<std::string> SqliteStore::Problem() {
  try {
    Reader r(*this);
    (*r).Execute("SELECT 1");
  } catch (const StoreError&) {
    return "storage unavailable";
  }
  writes_.ProbeIfDue([&] {
    auto w = std::make_shared<Write>();
    const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    w->work = [now](Connection& c) { Statement(c, kProbe).Bind(1, now).Step(); };
    Commit(w);
  });
  return writes_.Problem();
}

}  // namespace korvane::leaderboard
