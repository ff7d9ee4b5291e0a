/*
 * Guards one stored integer so that StoreIfHigher can only raise it; an equal score writes
 * nothing.
 */
#include "session/best_score.h"

#include "platform/core/prefs.h"

namespace korvane::BestScore {

int32_t Read() { return Prefs::GetInt(BestScoreKey, 0); }

bool StoreIfHigher(int32_t score) {
  if (score <= Read()) return false;
  Prefs::SetInt(BestScoreKey, score);
  return true;
}

}  // namespace korvane::BestScore
