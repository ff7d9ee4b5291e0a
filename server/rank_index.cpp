/*
 * Counts the bests above a score from sorted blocks and keeps those blocks current as bests
 * change. Update swaps the old value for the new one under one exclusive lock, so Better, which
 * takes the lock shared, never sees a player missing or counted twice. Insert and Erase leave no
 * block empty, which is what makes the unchecked front() and back() calls valid.
 */
#include "server/rank_index.h"

#include <algorithm>
#include <mutex>

namespace korvane::leaderboard {

void RankIndex::Update(const std::string& board, bool isNew, uint64_t previous, uint64_t best) {
  if (!isNew && previous == best) return;
  std::unique_lock lock(mutex_);
  Blocks& blocks = boards_[board];
  if (!isNew) Erase(blocks, previous);
  Insert(blocks, best);
}

uint64_t RankIndex::Better(const std::string& board, uint64_t best) const {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(board);
  if (it == boards_.end()) return 0;
  const Blocks& blocks = it->second;
  uint64_t count = 0;
  // From the highest block down: with blocks {10, 20} and {30, 40} and a best of 20, the second
  // counts whole for 2, then the first adds 0 and ends the walk, as lower blocks hold nothing
  // greater.
  for (size_t b = blocks.size(); b-- > 0;) {
    const std::vector<uint64_t>& block = blocks[b];
    if (block.front() > best) {
      count += block.size();
      continue;
    }
    count += static_cast<uint64_t>(block.end() - std::upper_bound(block.begin(), block.end(), best));
    break;
  }
  return count;
}

void RankIndex::Insert(Blocks& blocks, uint64_t value) {
  if (blocks.empty()) {
    blocks.push_back({value});
    return;
  }
  // The last block whose first value is not above this one (or the first block).
  auto at = std::upper_bound(blocks.begin(), blocks.end(), value,
                             [](uint64_t v, const std::vector<uint64_t>& block) { return v < block.front(); });
  if (at != blocks.begin()) --at;
  at->insert(std::upper_bound(at->begin(), at->end(), value), value);
  if (at->size() > 2 * kBlock) {
    std::vector<uint64_t> upper(at->begin() + kBlock, at->end());
    at->resize(kBlock);
    // A block of 1025 values becomes 512 and 513. This insert can move the blocks, so `at` must
    // not be used after it.
    blocks.insert(at + 1, std::move(upper));
  }
}

void RankIndex::Erase(Blocks& blocks, uint64_t value) {
  // The first block that reaches the value holds its first copy, if there is one.
  auto at = std::partition_point(blocks.begin(), blocks.end(),
                                 [&](const std::vector<uint64_t>& block) { return block.back() < value; });
  if (at == blocks.end()) return;
  auto found = std::lower_bound(at->begin(), at->end(), value);
  if (found == at->end() || *found != value) return;  // not there: nothing to take away
  at->erase(found);
  if (at->empty()) blocks.erase(at);
}

}  // namespace korvane::leaderboard
