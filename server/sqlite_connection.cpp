/*
 * Opens an SQLite connection, prepares a fixed list of queries and lends them out by index through
 * short-lived Statement objects. A caller binds parameters, steps and reads columns; the
 * destructor then makes the query ready for its next use. Errors from opening, preparing, binding
 * and stepping end in Fail, which throws StoreError.
 */
#include "server/sqlite_connection.h"

#include <sqlite3.h>

namespace korvane::leaderboard {

SqliteConnection::SqliteConnection(const std::string& path, bool writer, const char* schema,
                                   std::span<const char* const> queries) {
  const int flags = (writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) Fail("open");
  sqlite3_busy_timeout(db_, 5000);
  if (writer) {
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = FULL");
    Execute("PRAGMA foreign_keys = ON");
    Execute(schema);
  }
  // Preparing needs the tables to exist: a writer has just run the schema, while a reader relies
  // on a writer having done so before.
  statements_.resize(queries.size(), nullptr);
  for (size_t q = 0; q < queries.size(); ++q)
    if (sqlite3_prepare_v3(db_, queries[q], -1, SQLITE_PREPARE_PERSISTENT, &statements_[q], nullptr) != SQLITE_OK)
      Fail("prepare");
}

SqliteConnection::~SqliteConnection() {
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

void SqliteConnection::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("execute");
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
int SqliteConnection::LastCode() const { return sqlite3_extended_errcode(db_); }
int SqliteConnection::Changes() const { return sqlite3_changes(db_); }

void SqliteConnection::Fail(const char* what) {
  throw StoreError(std::string("sqlite ") + what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

using Statement = SqliteConnection::Statement;

// Two live Statements must not share a query, as they would share its bindings and its position;
// at() throws on an index outside the list.
Statement::Statement(SqliteConnection& c, int query) : c_(c), s_(c.statements_.at(static_cast<size_t>(query))) {}

Statement::~Statement() {
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

// SQLITE_STATIC makes SQLite keep the pointer and not a copy, so the text has to live until the
// last Step. A temporary does if binding and stepping are one expression.
Statement& Statement::Bind(int i, std::string_view text) {
  Check(sqlite3_bind_text(s_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
  return *this;
}

Statement& Statement::Bind(int i, uint64_t n) {
  Check(sqlite3_bind_int64(s_, i, static_cast<sqlite3_int64>(n)));
  return *this;
}

Statement& Statement::Bind(int i, const TokenHash& hash) {
  Check(sqlite3_bind_blob(s_, i, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC));
  return *this;
}

Statement& Statement::BindBlob(int i, std::string_view bytes) {
  Check(sqlite3_bind_blob64(s_, i, bytes.data(), bytes.size(), SQLITE_STATIC));
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) c_.Fail("step");
  return false;
}

uint64_t Statement::Number(int column) const { return static_cast<uint64_t>(sqlite3_column_int64(s_, column)); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

std::string Statement::Text(int column) const {
  // The pointer is fetched before the length, the order SQLite advises. It is null for NULL and
  // for an empty blob, and both give an empty string.
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, column));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, column))) : std::string();
}

TokenHash Statement::Hash(int column) const {
  TokenHash h{};
  if (sqlite3_column_bytes(s_, column) == static_cast<int>(h.size()))
    std::memcpy(h.data(), sqlite3_column_blob(s_, column), h.size());
  return h;
}

void Statement::Check(int rc) {
  if (rc != SQLITE_OK) c_.Fail("bind");
}

SqliteTransaction::~SqliteTransaction() {
  // After Commit() autocommit is back on and nothing is left to undo; SQLite may also have rolled
  // back by itself after an error.
  if (!c_.InTransaction()) return;
  try {
    c_.Execute("ROLLBACK");
  } catch (const StoreError&) {
  }
}

}  // namespace korvane::leaderboard
