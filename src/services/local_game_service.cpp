/*
 * Keeps scores and the chosen player name in a SQLite file and answers from it. Each public call
 * checks its input on the main thread, copies what the job needs and posts it to the worker, where
 * Db() opens the file on first use. The job returns a value, and a second function hands that to
 * the caller's callback; for a sign-in it also updates the signed-in state, which jobs must not
 * touch. ReadLocalLeaderboard() stands apart: it opens its own read-only connection and works at
 * once.
 */
#include "services/local_game_service.h"

#include <sqlite3.h>

#include <utility>

#include "services/player_name.h"

namespace korvane {
namespace {

// This runs at each open, so every statement has to be harmless on a file that is already set up.
// The index begins with board and name and ends with score, which suits the queries for each
// name's best on one board.
constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY, board TEXT NOT NULL, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, context INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS runs_by_board ON runs (board, name, score);";

// A prepared statement that finalizes itself; text is bound, never spliced into the SQL.
class Statement {
 public:
  // A failed prepare leaves ok_ false, which turns later Bind() and Step() calls into no-ops, so a
  // caller can chain them and check Failed() once at the end.
  Statement(sqlite3* db, const char* sql) : db_(db) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before Step().
    // Parameters count from 1, but the columns in Text() and Int() count from 0.
    ok_ = ok_ && sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int i, int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(stmt_, i, value) == SQLITE_OK;
    return *this;
  }
  // True while there is a row; false at the end or on an error (then `Failed` says so).
  bool Step() {
    if (!ok_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE keeps ok_ true; that is how callers tell the end of the rows from an error.
    if (rc != SQLITE_DONE) ok_ = false;
    return false;
  }
  bool Failed() const { return !ok_; }
  // The message belongs to the connection's latest call, so read it before using the connection
  // again.
  std::string Error() const { return sqlite3_errmsg(db_); }
  std::string Text(int i) const {
    // The text is fetched before its byte count, so that the count is that of the UTF-8 form. The
    // returned copy outlives the next Step(), which invalidates the pointer.
    const unsigned char* t = sqlite3_column_text(stmt_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
  }
  int64_t Int(int i) const { return sqlite3_column_int64(stmt_, i); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

ServiceResult Failure(std::string error) { return ServiceResult{false, "local leaderboard: " + std::move(error)}; }

// No name with an empty `error` means that none was chosen yet; with a filled one the read failed.
// SignIn() relies on the difference.
std::optional<std::string> StoredName(sqlite3* db, std::string& error) {
  Statement q(db, "SELECT value FROM meta WHERE key = 'player_name'");
  if (q.Step()) return q.Text(0);
  if (q.Failed()) error = q.Error();
  return std::nullopt;
}

bool PutRun(sqlite3* db, const std::string& board, const std::string& name, int64_t score, int64_t context,
            std::string& error) {
  Statement put(db, "INSERT INTO runs (board, name, score, context) VALUES (?1, ?2, ?3, ?4)");
  // An INSERT yields no row, so Step() returns false on success too; Failed() is the one to ask.
  put.Bind(1, board).Bind(2, name).Bind(3, score).Bind(4, context).Step();
  if (put.Failed()) error = put.Error();
  return !put.Failed();
}

// The player's best on the board and its rank (ties share one); none before a first run there.
bool OwnStanding(sqlite3* db, const std::string& board, const std::string& name, std::optional<int64_t>& best,
                 std::optional<int64_t>& rank, std::string& error) {
  // The rank is one more than the number of names whose best is higher. With bests of 90, 70, 70
  // and 50, a player at 70 counts one and is 2nd, and the player at 50 counts three and is 4th.
  // MAX over no runs still gives one row holding NULL; the last condition drops it, so best and
  // rank stay unset.
  Statement own(db, "SELECT best, (SELECT COUNT(*) FROM (SELECT MAX(score) AS b FROM runs WHERE board = ?1"
                    " GROUP BY name) WHERE b > best) FROM (SELECT MAX(score) AS best FROM runs"
                    " WHERE board = ?1 AND name = ?2) WHERE best IS NOT NULL");
  own.Bind(1, board).Bind(2, name);
  if (own.Step()) {
    best = own.Int(0);
    rank = own.Int(1) + 1;
  }
  if (own.Failed()) error = own.Error();
  return !own.Failed();
}

}  // namespace

LocalGameService::LocalGameService(std::filesystem::path file)
    : file_(std::move(file)), worker_(std::make_unique<ServiceWorker>()) {}

LocalGameService::~LocalGameService() {
  worker_.reset();  // the worker is the only user of the file
  if (db_) sqlite3_close(db_);
}

sqlite3* LocalGameService::Db(std::string& error) {
  if (db_) return db_;
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's lock on the connection, which holds only as long as no two threads use
  // it at once.
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error = "cannot open " + file_.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A failed open can still hand back a handle that must be closed; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 2 seconds for a lock held by another connection before reporting the file as busy.
  sqlite3_busy_timeout(db, 2000);
  char* message = nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = "cannot use " + file_.string() + ": " + (message ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  // Set only once the schema is in place, so after a failure the next job tries the open again.
  db_ = db;
  return db_;
}

void LocalGameService::SignIn(std::string name, Done done) {
  std::optional<std::string> chosen;
  if (!name.empty()) {
    std::string why;
    chosen = CheckPlayerName(name, &why);
    if (!chosen) {
      // The refusal is posted as an answer, like any other result, instead of calling done from
      // inside SignIn().
      worker_->PostAnswer([done, why] { if (done) done(Failure(why)); });
      return;
    }
  }
  worker_->Post([this, chosen] {
    std::string error;
    ServiceResult result{true, ""};
    std::string signedAs;
    if (sqlite3* db = Db(error)) {
      if (chosen) {
        // The single name row is overwritten. Runs carry the name they were made under, so a new
        // name starts without the old one's scores.
        Statement put(db, "INSERT INTO meta (key, value) VALUES ('player_name', ?1)"
                          " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        put.Bind(1, *chosen).Step();
        if (put.Failed()) result = Failure(put.Error());
        signedAs = *chosen;
      } else if (std::optional<std::string> stored = StoredName(db, error)) {
        signedAs = *stored;
      } else {
        result = error.empty() ? ServiceResult{false, "no player name chosen yet", true} : Failure(error);
      }
    } else {
      result = Failure(error);
    }
    return std::pair{result, signedAs};
  }, [this, done](const std::pair<ServiceResult, std::string>& answer) {
    const auto& [result, signedAs] = answer;
    // A failed sign-in leaves an earlier player signed in.
    if (result.ok) {
      signedIn_ = true;
      name_ = signedAs;
    }
    if (done) done(result);
  });
}

void LocalGameService::SubmitScore(std::string board, int64_t score, int64_t context, Done done) {
  if (!signedIn_) {
    worker_->PostAnswer([done] { if (done) done(Failure("not signed in")); });
    return;
  }
  // The name is copied here because the worker must not read name_.
  worker_->Post([this, board, score, context, name = name_] {
    std::string error;
    sqlite3* db = Db(error);
    return db && PutRun(db, board, name, score, context, error) ? ServiceResult{true, ""} : Failure(error);
  }, [done](const ServiceResult& result) {
    if (done) done(result);
  });
}

void LocalGameService::SubmitRun(std::string board, int64_t score, std::string replay, RunDone done) {
  (void)replay;
  if (!signedIn_) {
    worker_->PostAnswer([done] { if (done) done(RunStatus{RunStatus::State::Failed, 0, 0, "not signed in", true}); });
    return;
  }
  worker_->Post([this, board, score, name = name_] {
    std::string error;
    RunStatus status{RunStatus::State::Unverified, 0, 0, "", true};
    sqlite3* db = Db(error);
    std::optional<int64_t> best, rank;
    // The run is stored before the standing is read, so it counts in it. The status carries the
    // name's best, not this score: a run of 90 after one of 120 reports 120. Checking `best` last
    // makes both dereferences below valid, as OwnStanding() sets the two together.
    if (!db || !PutRun(db, board, name, score, 0, error) || !OwnStanding(db, board, name, best, rank, error) || !best)
      return RunStatus{RunStatus::State::Failed, 0, 0, error.empty() ? "the run was not kept" : error, true};
    status.best = *best;
    status.rank = *rank;
    return status;
  }, [done](const RunStatus& status) {
    if (done) done(status);
  });
}

void LocalGameService::LoadLeaderboard(std::string board, int limit, PageDone done) {
  // The name is empty when nobody is signed in; the list still loads then, without an own
  // standing.
  worker_->Post([this, board, limit, name = PlayerName()] {
    std::string error;
    ServiceResult result{true, ""};
    LeaderboardPage page;
    page.playerName = name;
    if (sqlite3* db = Db(error)) {
      Statement top(db, "SELECT name, MAX(score) AS best FROM runs WHERE board = ?1 GROUP BY name"
                        " ORDER BY best DESC, name LIMIT ?2");
      top.Bind(1, board).Bind(2, static_cast<int64_t>(limit));
      int64_t position = 0;
      while (top.Step()) {
        ++position;
        LeaderboardEntry e{position, top.Text(0), top.Int(1)};
        // Rows come sorted by score, so comparing with the previous entry finds every tie. Bests
        // of 90, 70, 70 and 50 get ranks 1, 2, 2 and 4, in agreement with OwnStanding().
        if (!page.top.empty() && page.top.back().score == e.score) e.rank = page.top.back().rank;  // ties share
        page.top.push_back(std::move(e));
      }
      if (top.Failed()) result = Failure(top.Error());
      if (result.ok && !name.empty() && !OwnStanding(db, board, name, page.ownBest, page.ownRank, error))
        result = Failure(error);
    } else {
      result = Failure(error);
    }
    // An error part way through the rows discards those already read.
    if (!result.ok) page = LeaderboardPage{};
    return std::pair{result, page};
  }, [done](const std::pair<ServiceResult, LeaderboardPage>& answer) {
    if (done) done(answer.first, answer.second);
  });
}

std::optional<LocalLeaderboardContents> ReadLocalLeaderboard(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no local leaderboard (" + file.string() + ")";
    return std::nullopt;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_busy_timeout(db, 2000);
  LocalLeaderboardContents out;
  {
    out.player = StoredName(db, error);
    // The statement lives in this block so that it is finalized before sqlite3_close(), which
    // refuses to close a connection with open statements.
    Statement runs(db, "SELECT board, name, score FROM runs ORDER BY board, score DESC, id");
    while (runs.Step()) out.runs.push_back({runs.Text(0), runs.Text(1), runs.Int(2)});
    if (runs.Failed()) error = "cannot read " + file.string() + ": " + runs.Error();
  }
  sqlite3_close(db);
  // An error from either read drops the whole result, even if some runs were listed.
  if (!error.empty()) return std::nullopt;
  return out;
}

}  // namespace korvane
