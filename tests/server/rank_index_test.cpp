/*
 * Compares RankIndex with a plain recount over a long random run of first scores and improvements,
 * then checks that boards do not mix. An update names no player, so the test keeps each player's
 * best itself and passes the old value along with the new one.
 */
#include "server/rank_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace korvane::leaderboard {
namespace {

// Counts the slow way, from every player's best.
uint64_t Better(const std::map<int, uint64_t>& bests, uint64_t best) {
  uint64_t n = 0;
  // Strictly better only: equal bests do not count, which is what lets them share a rank.
  for (const auto& [player, b] : bests) n += b > best;
  return n;
}

TEST(RankIndex, CountsTheBetterBestsAsTheyChange) {
  RankIndex index;
  std::map<int, uint64_t> bests;
  std::mt19937_64 random(7);
  // Few distinct scores, so that equal bests run across block boundaries; enough players to
  // split blocks many times.
  std::uniform_int_distribution<int> player(0, 5000);
  std::uniform_int_distribution<uint64_t> score(0, 300);
  for (int step = 0; step < 40000; ++step) {
    const int p = player(random);
    const uint64_t s = score(random);
    auto it = bests.find(p);
    if (it == bests.end()) {
      // A first score has no old best to take out; the flag says so, and the 0 is a filler.
      index.Update("main", true, 0, s);
      bests[p] = s;
    } else if (s > it->second) {
      index.Update("main", false, it->second, s);
      it->second = s;
    }
    // The recount walks up to 5001 bests, so it is done on every 97th step only.
    if (step % 97 == 0) {
      const uint64_t probe = score(random);
      ASSERT_EQ(index.Better("main", probe), Better(bests, probe)) << "step " << step << " probe " << probe;
    }
  }
  for (uint64_t probe : {uint64_t{0}, uint64_t{150}, uint64_t{300}, uint64_t{301}})
    EXPECT_EQ(index.Better("main", probe), Better(bests, probe)) << probe;
  EXPECT_EQ(index.Better("other", 0), 0u);
}

TEST(RankIndex, BoardsCountApart) {
  RankIndex index;
  index.Update("a", true, 0, 10);
  index.Update("a", true, 0, 20);
  index.Update("b", true, 0, 30);
  EXPECT_EQ(index.Better("a", 10), 1u);
  EXPECT_EQ(index.Better("b", 10), 1u);
  // Moves 10 to 40 and leaves 20 and 40: one best above 20, none above 40.
  index.Update("a", false, 10, 40);
  EXPECT_EQ(index.Better("a", 20), 1u);
  EXPECT_EQ(index.Better("a", 40), 0u);
}

}  // namespace
}  // namespace korvane::leaderboard
