#include "session/tutorial_progress.h"

#include "foundation/saturating.h"
#include "platform/core/prefs.h"
#include "session/main_loop.h"

namespace korvane::TutorialProgress {
namespace {

constexpr int32_t kDue = 0;
constexpr int32_t kDone = 1;
constexpr int32_t kNever = -1;  // no key: a profile from before the tutorial, or a new one

}  // namespace

bool IsDue(int32_t gamesPlayed) {
  const int32_t stored = Prefs::GetInt(Key, kNever);
  if (stored != kNever) return stored == kDue;
  if (gamesPlayed <= 1) return true;
  Prefs::SetInt(Key, kDone);  // a player who knows the game already
  return false;
}

void MarkShown() {
  Prefs::SetInt(Key, kDue);
  MainLoop::tutorialShown = SaturatingAdd(MainLoop::tutorialShown, 1);
}

void MarkDone() { Prefs::SetInt(Key, kDone); }

void Replay() { Prefs::SetInt(Key, kDue); }

}  // namespace korvane::TutorialProgress
