#pragma once
// The bests of every board in memory, for ranks: SQLite can only count the players above a
// score by walking them, half a million on an average call on a board of 10^6. Each board keeps
// its bests sorted in blocks of up to 2 * kBlock values: a count walks the blocks' sizes and
// searches one block, a change moves values within one block. 8 bytes a player.
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

namespace korvane::leaderboard {

class RankIndex {
 public:
  static constexpr size_t kBlock = 512;

  // A player's best on a board went from `previous` (none when `isNew`) to `best`.
  void Update(const std::string& board, bool isNew, uint64_t previous, uint64_t best);
  // How many bests on the board are greater than `best`.
  uint64_t Better(const std::string& board, uint64_t best) const;

 private:
  using Blocks = std::vector<std::vector<uint64_t>>;  // ascending within and across blocks
  static void Insert(Blocks& blocks, uint64_t value);
  static void Erase(Blocks& blocks, uint64_t value);

  mutable std::shared_mutex mutex_;
  std::map<std::string, Blocks, std::less<>> boards_;
};

}  // namespace korvane::leaderboard
