#pragma once
// One SQLite connection with its prepared statements, used by one thread at a time; shared by
// the store and the verification queue, which keep their tables in the same file.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvane::leaderboard {

class SqliteConnection {
 public:
  // A writer opens (and makes) the file in WAL mode with synchronous=FULL and runs `schema`;
  // a reader opens it read-only. `queries` are prepared once, indexed as given.
  SqliteConnection(const std::string& path, bool writer, const char* schema, std::span<const char* const> queries);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void Execute(const char* sql);
  bool InTransaction() const;
  // The last call's result in words that name no file or table.
  int LastCode() const;
  int Changes() const;

  // A statement reset and cleared on the way out, whatever happens in between.
  class Statement {
   public:
    Statement(SqliteConnection& c, int query);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::string_view text);
    Statement& Bind(int i, uint64_t n);
    Statement& Bind(int i, const TokenHash& hash);
    Statement& BindBlob(int i, std::string_view bytes);
    // True while there is a row to read.
    bool Step();
    uint64_t Number(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const;  // a blob's bytes too
    TokenHash Hash(int column) const;

   private:
    void Check(int rc);
    SqliteConnection& c_;
    sqlite3_stmt* s_;
  };

  [[noreturn]] void Fail(const char* what);

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

// A transaction on a writer connection: BEGIN IMMEDIATE, COMMIT by Commit(), ROLLBACK otherwise.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& c) : c_(c) { c_.Execute("BEGIN IMMEDIATE"); }
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit() { c_.Execute("COMMIT"); }

 private:
  SqliteConnection& c_;
};

}  // namespace korvane::leaderboard
