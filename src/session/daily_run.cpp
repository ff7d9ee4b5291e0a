/*
 * Holds the state of the last challenge run and of today's standing in static fields that the menu
 * and the game-over screen share. Submit and LoadToday pass requests to the current game service,
 * whose callbacks write the answers into those fields. Each such write raises `version`, which is
 * how a status line learns that MenuLine or GameOverLine has to be asked again.
 */
#include "session/daily_run.h"

#include "foundation/localized_text.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/game_services.h"
#include "session/score_manager.h"

namespace korvane {
namespace {

// A test's fresh data directory starts with no challenge and nothing sent.
const bool kRegistered = (Engine::RegisterStaticReset(&DailyRun::ResetStatics), true);

}  // namespace

void DailyRun::ResetStatics() {
  (void)kRegistered;
  playing.reset();
  launchRequested = false;
  status.reset();
  todayBest.reset();
  todayRank.reset();
  // Raised, not set back to zero: a line that remembers an earlier number could otherwise find it
  // again and keep its old text.
  ++version;
}

std::string DailyRun::Board() { return playing ? ChallengeBoard(*playing) : std::string(); }

bool DailyRun::Submit(int64_t score, std::string replay) {
  GameService& service = GameServices::Current();
  if (!playing || !service.IsSignedIn()) return false;
  // Board and day are settled now and captured by value, because Leave may clear `playing` before
  // the answer comes.
  const std::string board = Board();
  const bool today = *playing == TodayUtc();
  // Drops the previous run's outcome, and does so before the request, so that it cannot overwrite
  // an answer.
  status = RunStatus{};
  ++version;
  service.SubmitRun(board, score, std::move(replay), [board, today](const RunStatus& s) {
    status = s;
    ++version;
    using State = RunStatus::State;
    // A run for 1 March sent after midnight UTC belongs to the board of 1 March, so it must not
    // replace the standing of 2 March.
    if (today && (s.state == State::Verified || s.state == State::Unverified)) {
      todayBest = s.best;
      todayRank = s.rank;
    }
    if (s.state == State::Pending && !s.settled) Log::Info("Challenge run sent to " + board + ", verifying");
    else if (s.state == State::Verified) Log::Info("Challenge run verified: rank " + std::to_string(s.rank));
    else if (s.state == State::Unverified) Log::Info("Challenge run ranked without verification: rank " + std::to_string(s.rank));
    else if (s.state == State::Pending) Log::Info("Challenge run still being verified; no answer yet");
    else Log::Info("Challenge run " + std::string(s.state == State::Refused ? "refused: " : "not sent: ") + s.reason);
  });
  return true;
}

void DailyRun::NotSent(std::string reason) {
  Log::Info("Challenge run not sent: " + reason);
  status = RunStatus{RunStatus::State::Failed, 0, 0, std::move(reason), true};
  ++version;
}

void DailyRun::LoadToday() {
  GameService& service = GameServices::Current();
  if (!service.IsSignedIn()) return;
  // One entry is enough, as only the player's own best and rank are read from the page.
  service.LoadLeaderboard(ChallengeBoard(TodayUtc()), 1, [](const ServiceResult& r, const LeaderboardPage& page) {
    // A failed load keeps the standing already known.
    if (!r.ok) return;
    todayBest = page.ownBest;
    todayRank = page.ownRank;
    ++version;
  });
}

std::string DailyRun::MenuLine() {
  // A pending run that is settled gets no further wait here, so the menu goes back to today's
  // standing; GameOverLine shows both kinds of pending alike.
  if (status && status->state == RunStatus::State::Pending && !status->settled)
    return LocalizedText::GetLocalizedText("VERIFYING...");
  if (!todayBest || !todayRank) return "";
  return LocalizedText::GetLocalizedText("TODAY'S BEST {0}", ScoreManager::FullFormat(*todayBest)) + "  " +
         LocalizedText::GetLocalizedText("RANK #{0}", std::to_string(*todayRank));
}

std::string DailyRun::GameOverLine() {
  using State = RunStatus::State;
  // Submit returns without setting `status` when nobody is signed in, which is why its absence
  // asks for a sign-in.
  if (!status) return LocalizedText::GetLocalizedText("SIGN IN TO BE RANKED");
  switch (status->state) {
    case State::Pending: return LocalizedText::GetLocalizedText("VERIFYING...");
    case State::Refused: return LocalizedText::GetLocalizedText("RUN REFUSED");
    case State::Failed: return LocalizedText::GetLocalizedText("NOT SENT");
    case State::Verified:
    case State::Unverified: break;
  }
  return LocalizedText::GetLocalizedText("RANK #{0}", std::to_string(status->rank));
}

// `status` is kept, so the menu can still follow a run being checked.
void DailyRun::Leave() { playing.reset(); }

}  // namespace korvane
