#pragma once
// Where players and their best scores live: SQLite on one machine, Redis when one is not enough.
// Every call may come from any of the server's threads at once. A failure of the storage itself
// throws StoreError; its text is for the server's log, never for an answer.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/token.h"

namespace korvane::leaderboard {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Another korvane-leaderboard holds the store (a SQLite file is one server's).
struct StoreInUse : StoreError {
  using StoreError::StoreError;
};

struct Player {
  std::string id;
  std::string name;
  TokenHash tokenHash{};
};

// Ranks count from 1; players with equal bests share a rank (1 + the number of better players).
struct Standing {
  uint64_t best = 0;
  uint64_t rank = 0;
};

struct Entry {
  uint64_t rank = 0;
  std::string name;
  uint64_t score = 0;
  std::string playerId;
};

class Store {
 public:
  virtual ~Store() = default;
  // Returns once the player is stored durably.
  virtual void AddPlayer(const Player& player) = 0;
  virtual std::optional<Player> FindPlayer(const TokenHash& tokenHash) = 0;
  // Keeps the better of the stored best and score; returns once that is stored durably.
  virtual Standing Submit(const std::string& board, const Player& player, uint64_t score) = 0;
  // Best first; among equal bests, by player id.
  virtual std::vector<Entry> Top(const std::string& board, int limit) = 0;
  virtual std::optional<Entry> Find(const std::string& board, const std::string& playerId) = 0;
  // Nothing when the store answers reads and takes writes; otherwise the one line that
  // /v1/health answers with 503: "storage unavailable", or "storage cannot write: WHY" while
  // reads still work (a full disk, a Redis that refuses writes). Writes are tried at most
  // about once a second for this, and only when no other write has told.
  virtual std::optional<std::string> Problem() = 0;
};

// "sqlite:PATH", "redis://HOST:PORT" or "redis-cluster://HOST:PORT[,HOST:PORT…]" (any nodes
// of the cluster, to learn the rest from); the reason in error when the text is none of them.
struct StoreAddress {
  enum class Kind { Sqlite, Redis, RedisCluster } kind = Kind::Sqlite;
  std::string path;  // SQLite
  std::vector<std::pair<std::string, int>> nodes;  // Redis: one server, or a cluster's seeds
};
std::optional<StoreAddress> ParseStoreAddress(const std::string& text, std::string& error);
// Throws StoreError when the storage cannot be opened or reached, StoreInUse when another
// server holds it.
std::unique_ptr<Store> OpenStore(const StoreAddress& address);

// Whether the store's writes work, as its writes tell, for Problem(): a write that has not
// happened cannot tell, so a probe write is due when none has succeeded for a second.
class WriteHealth {
 public:
  void Succeeded();
  void Failed(const std::string& why);
  std::optional<std::string> Problem() const;
  // Runs `write`, a probe write, when one is due, for one caller at a time. Its failure is
  // noted by the store's own write path (Failed), so it is not thrown again here.
  template <typename ProbeWrite>
  void ProbeIfDue(ProbeWrite&& write) {
    if (!ProbeDue()) return;
    try {
      write();
    } catch (const StoreError&) {
    }
    ProbeDone();
  }

 private:
  bool ProbeDue();
  void ProbeDone();

  mutable std::mutex mutex_;
  std::optional<std::string> problem_;
  std::chrono::steady_clock::time_point lastSuccess_{};
  bool probing_ = false;
};

// Ranks of a list sorted best first: equal scores share the rank of the first of them.
void AssignRanks(std::vector<Entry>& entries, uint64_t firstRank = 1);

}  // namespace korvane::leaderboard
