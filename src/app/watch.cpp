/*
 * Fetches a leaderboard run, decides whether this game can play it, and moves the process onto
 * another data directory. A request from the link starts a download; its callback passes the bytes
 * read to Offer, which either refuses with a line for the page or keeps the run until Take hands
 * it over. Watching and starting anew share one restart, which needs the previous engine gone.
 */
#include "app/watch.h"

#include <utility>

#include "app/replay.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "services/game_services.h"
#include "session/daily_challenge.h"
#include "session/watch_link.h"
#include "ui/sign_in_view.h"

namespace korvane {

namespace {

// The path changes first, so that the reload and the reset already run with the new directory in
// place.
void RestartOn(const std::filesystem::path& dir) {
  AppInfo::SetPersistentDataPath(dir);
  Prefs::Reload();
  Engine::ResetStatics();
}

}  // namespace

// The profile is written before anything is switched: on failure the data path, the preferences
// and the chosen service stay as they were.
bool EnterWatch(const Replay& replay, const std::filesystem::path& dir, std::string& error) {
  if (!RestoreProfile(replay, dir, error)) return false;
  RestartOn(dir);
  // As --replay plays it, but never signed in to the player's service.
  GameServices::Choose("local");
  SignInView::ScriptedName.clear();
  return true;
}

void ResetForStart(const std::filesystem::path& dir) { RestartOn(dir); }

WatchDesk::WatchDesk(std::string version, std::string dataDigest)
    : version_(std::move(version)), dataDigest_(std::move(dataDigest)) {
  // The link has one slot, so one desk answers at a time. The handler captures `this`, which is
  // why the destructor empties the slot.
  WatchLink::watch = [this](WatchLink::Request request) {
    // Copied out of the request, because the download's callback may run after this handler has
    // returned.
    const std::string name = request.playerName;
    const std::string board = request.board;
    const WatchRefused refused = request.refused;
    GameServices::Current().DownloadReplay(
        request.board, request.playerId, kMaxReplayBytes,
        [this, name, board, refused](const ServiceResult& r, const std::string& bytes) {
          if (!r.ok) {
            Log::Warning("the run of " + board + " cannot be watched: " + r.error);
            if (refused) refused(r.tooLarge ? kWatchTooLarge : kWatchCannotDownload);
            return;
          }
          Offer(ReadReplayBytes(bytes, "the replay downloaded from " + board), name, board, refused);
        });
  };
}

WatchDesk::~WatchDesk() { WatchLink::watch = nullptr; }

// `why` goes to the log and `shown` to the page. For a replay that was read, the mismatch reason
// replaces the reader's error, and an empty one means the run is kept.
void WatchDesk::Offer(ReplayRead read, std::string playerName, std::string board, const WatchRefused& refused) {
  std::string why = read.error;
  const char* shown = read.tooLarge ? kWatchTooLarge : kWatchDamaged;
  // A read without a replay must bring a non-empty error, since an empty `why` lets the code below
  // dereference the replay.
  if (read.replay) {
    why = ReplaySourceMismatch(read.replay->header, version_, dataDigest_);
    shown = kWatchOtherGame;
  }
  if (!why.empty()) {
    Log::Warning("the run cannot be watched: " + why);
    if (refused) refused(shown);
    return;
  }
  if (!read.replay->cutShort.empty()) Log::Info(read.replay->cutShort + "; watched up to there");
  // A challenge's run goes back to its day's board.
  if (board.empty())
    if (std::optional<ChallengeDay> day = ParseChallengeDay(read.replay->header.challenge)) board = ChallengeBoard(*day);
  // A run offered later replaces one that nobody has taken yet.
  pending_ = WatchedRun{std::move(*read.replay), std::move(playerName), std::move(board)};
}

// The exchange empties the desk; a plain move would leave the optional engaged with a moved-from
// run.
std::optional<WatchedRun> WatchDesk::Take() { return std::exchange(pending_, std::nullopt); }

}  // namespace korvane
