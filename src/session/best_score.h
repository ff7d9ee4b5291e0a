#pragma once
// The best score: one persistent preference, read by the menu, the game-over screen and the
// run figures, written when a run ends with a greater score. Everyone goes through here.
#include <cstdint>
#include <string_view>

namespace korvane::BestScore {

inline constexpr std::string_view BestScoreKey = "BestScore";

// 0 when none is stored.
int32_t Read();
// Stores `score` when it beats the stored best; true when it did.
bool StoreIfHigher(int32_t score);

}  // namespace korvane::BestScore
