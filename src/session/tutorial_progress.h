#pragma once
// Whether the first-run tutorial is due. It is kept in the preferences, beside the best score,
// rather than in the save file, whose class layout is fixed: a profile saved before the
// tutorial existed loads unchanged. The key holds 0 while the tutorial is due (shown and not
// finished yet, or asked for again from the options page) and 1 once it is done; without the
// key, a profile's first run makes it due and a player who already played never sees it by
// itself.
#include <cstdint>

namespace korvane::TutorialProgress {

inline constexpr const char* Key = "TutorialDone";

// At the start of a run: `gamesPlayed` counts the profile's runs, this one included.
bool IsDue(int32_t gamesPlayed);
// It appeared: it stays due until it is finished or skipped, so a first run lost before its end
// shows it again at the next one.
void MarkShown();
// Played to its end or skipped: it never comes back by itself.
void MarkDone();
// The options page's replay: the next run shows it again.
void Replay();

}  // namespace korvane::TutorialProgress
