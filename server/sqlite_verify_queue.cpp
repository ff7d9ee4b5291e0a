/*
 * Moves submitted runs through a table that several processes can share: Enqueue adds a pending
 * run, Take leases it to a worker, Report stores the verdict, and Accepted and Ranked carry an
 * accepted run on to its final state with its standing. ReclaimExpired gives back or refuses
 * leased runs whose time is up. Each call after construction locks the non-recursive mutex_ for
 * its whole length, so these methods must not call one another. Where statements depend on each
 * other, a SqliteTransaction keeps other processes from writing between them.
 */
#include "server/sqlite_verify_queue.h"

namespace korvane::leaderboard {
namespace {

using Clock = std::chrono::system_clock;

// A run's state; the verdict's fields are set from `accepted` on.
enum RunState : uint64_t { kPending = 0, kLeased = 1, kAccepted = 2, kVerified = 3, kRefused = 4 };

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS runs (
  id TEXT PRIMARY KEY,
  board TEXT NOT NULL,
  player_id TEXT NOT NULL,
  player_name TEXT NOT NULL,
  claimed INTEGER NOT NULL,
  replay BLOB,
  submitted INTEGER NOT NULL,
  state INTEGER NOT NULL,
  worker TEXT,
  lease_until INTEGER,
  leases INTEGER NOT NULL DEFAULT 0,
  reason TEXT,
  run_digest TEXT,
  best INTEGER,
  rank INTEGER
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS runs_by_state ON runs (state, submitted, id);
CREATE INDEX IF NOT EXISTS runs_by_digest ON runs (board, run_digest) WHERE run_digest IS NOT NULL;
CREATE TABLE IF NOT EXISTS best_runs (
  board TEXT NOT NULL,
  player_id TEXT NOT NULL,
  run_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY (board, player_id)
) WITHOUT ROWID;
)";

// The values index kQueries, so both lists must keep the same order.
enum Query {
  kEnqueue, kTake, kReport, kExpiredOut, kExpiredBack, kAcceptedRuns, kRanked, kBestOf, kSetBest, kDropReplay,
  kStatus, kBestReplay, kWaiting, kOtherPlayersRun, kQueryCount
};

// The states appear here as the plain numbers of RunState, which are also what the file stores:
// changing one means changing the enum, these queries and existing rows together.
constexpr const char* kQueries[kQueryCount] = {
    "INSERT INTO runs (id, board, player_id, player_name, claimed, replay, submitted, state) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
    // The oldest pending run, leased in the same statement: no other worker can take it between.
    "UPDATE runs SET state = 1, worker = ?1, lease_until = ?2, leases = leases + 1 WHERE id = "
    "(SELECT id FROM runs WHERE state = 0 ORDER BY submitted, id LIMIT 1) "
    "RETURNING id, board, player_id, player_name, claimed, replay, submitted, leases",
    "UPDATE runs SET state = ?1, reason = ?2, run_digest = ?6, worker = NULL, lease_until = NULL, "
    "replay = CASE WHEN ?1 = 4 THEN NULL ELSE replay END "
    "WHERE id = ?3 AND state = 1 AND worker = ?4 AND leases = ?5",
    // Leases that ran out: refused after the last one, else given back.
    "UPDATE runs SET state = 4, reason = ?2, worker = NULL, lease_until = NULL, replay = NULL "
    "WHERE state = 1 AND lease_until < ?1 AND leases >= ?3",
    "UPDATE runs SET state = 0, worker = NULL, lease_until = NULL WHERE state = 1 AND lease_until < ?1",
    "SELECT id, board, player_id, player_name, claimed FROM runs WHERE state = 2 ORDER BY submitted, id LIMIT ?1",
    "UPDATE runs SET state = 3, best = ?2, rank = ?3 WHERE id = ?1 AND state = 2",
    "SELECT run_id, score FROM best_runs WHERE board = ?1 AND player_id = ?2",
    "INSERT INTO best_runs (board, player_id, run_id, score) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (board, player_id) DO UPDATE SET run_id = excluded.run_id, score = excluded.score",
    "UPDATE runs SET replay = NULL WHERE id = ?1",
    "SELECT state, reason, best, rank, board, player_id FROM runs WHERE id = ?1",
    "SELECT r.replay FROM best_runs b JOIN runs r ON r.id = b.run_id "
    "WHERE b.board = ?1 AND b.player_id = ?2 AND r.replay IS NOT NULL",
    "SELECT count(*) FROM runs WHERE state IN (0, 1)",
    "SELECT 1 FROM runs WHERE board = ?1 AND run_digest = ?2 AND player_id <> ?3 AND state IN (2, 3) LIMIT 1",
};

// Wall-clock time, since the values are stored and compared by other processes and after restarts.
uint64_t Millis(Clock::time_point t) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

Clock::time_point FromMillis(uint64_t ms) { return Clock::time_point(std::chrono::milliseconds(ms)); }

using Statement = SqliteConnection::Statement;

}  // namespace

SqliteVerifyQueue::SqliteVerifyQueue(const std::string& path) : db_(path, true, kSchema, kQueries) {}

void SqliteVerifyQueue::Enqueue(const RunSubmission& run) {
  std::lock_guard lock(mutex_);
  // A run id already in the table breaks the primary key, and Step throws.
  Statement(db_, kEnqueue)
      .Bind(1, run.runId)
      .Bind(2, run.board)
      .Bind(3, run.playerId)
      .Bind(4, run.playerName)
      .Bind(5, run.claimedScore)
      .BindBlob(6, run.replay)
      .Bind(7, Millis(Clock::now()))
      .Step();
}

std::optional<LeasedRun> SqliteVerifyQueue::Take(const std::string& worker, std::chrono::milliseconds lease) {
  std::lock_guard lock(mutex_);
  const Clock::time_point until = Clock::now() + lease;
  SqliteTransaction t(db_);
  std::optional<LeasedRun> leased;
  {
    Statement s(db_, kTake);
    s.Bind(1, worker).Bind(2, Millis(until));
    if (s.Step()) {
      // RETURNING gives the row as it is after the update, so the lease count already includes
      // this lease: 1 the first time.
      leased = LeasedRun{RunSubmission{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Number(4), s.Text(5)}, worker,
                         FromMillis(s.Number(6)), until, static_cast<int>(s.Number(7))};
      // Run to the end, then reset by the closing scope: SQLite refuses COMMIT while a writing
      // statement is still under way.
      while (s.Step()) {
      }
    }
  }
  t.Commit();
  return leased;
}

// The lease is matched by run, worker and attempt. If a worker's first lease is reclaimed and it
// takes the run again as attempt 2, a late report for attempt 1 changes no row and returns false.
// An expired lease that has not been reclaimed can still report, as lease_until is not tested.
bool SqliteVerifyQueue::Report(const LeasedRun& leased, Verdict& verdict) {
  std::lock_guard lock(mutex_);
  SqliteTransaction t(db_);
  // The transaction holds the write lock from its start, so no other process can accept the same
  // digest between this search and the update below. A match turns the caller's own verdict into a
  // refusal; earlier runs of the same player do not count.
  if (verdict.accepted && !verdict.runDigest.empty()) {
    Statement s(db_, kOtherPlayersRun);
    s.Bind(1, leased.run.board).Bind(2, verdict.runDigest).Bind(3, leased.run.playerId);
    if (s.Step()) verdict = Verdict{false, kAnotherPlayersRun, ""};
  }
  {
    Statement s(db_, kReport);
    s.Bind(1, verdict.accepted ? uint64_t{kAccepted} : uint64_t{kRefused})
        .Bind(3, leased.run.runId)
        .Bind(4, leased.worker)
        .Bind(5, static_cast<uint64_t>(leased.attempt));
    // Parameters left unbound are NULL: an accepted run stores no reason, a refused one no digest.
    if (!verdict.accepted) s.Bind(2, verdict.reason);
    if (verdict.accepted && !verdict.runDigest.empty()) s.Bind(6, verdict.runDigest);
    s.Step();
  }
  const bool reported = db_.Changes() == 1;
  t.Commit();
  return reported;
}

size_t SqliteVerifyQueue::ReclaimExpired() {
  std::lock_guard lock(mutex_);
  const uint64_t now = Millis(Clock::now());
  SqliteTransaction t(db_);
  // Runs that used up their leases go first, because the second update does not look at the count
  // and would give them out again. With kMaxLeases at 3, a run that expires on lease 1 or 2
  // becomes pending, and on lease 3 it is refused.
  Statement(db_, kExpiredOut)
      .Bind(1, now)
      .Bind(2, "the replay could not be verified: its verifier stopped " + std::to_string(kMaxLeases) + " times")
      .Bind(3, static_cast<uint64_t>(kMaxLeases))
      .Step();
  Statement(db_, kExpiredBack).Bind(1, now).Step();
  // Counts the runs given back, not those refused above.
  const auto back = static_cast<size_t>(db_.Changes());
  t.Commit();
  return back;
}

// Reading changes no state: a run is returned again until Ranked marks it, so one whose ranking
// was interrupted is picked up later.
std::vector<AcceptedRun> SqliteVerifyQueue::Accepted(size_t most) {
  std::lock_guard lock(mutex_);
  std::vector<AcceptedRun> runs;
  Statement s(db_, kAcceptedRuns);
  s.Bind(1, static_cast<uint64_t>(most));
  while (s.Step()) runs.push_back(AcceptedRun{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Number(4)});
  return runs;
}

void SqliteVerifyQueue::Ranked(const AcceptedRun& run, const Standing& standing) {
  std::lock_guard lock(mutex_);
  SqliteTransaction t(db_);
  std::optional<std::string> kept;
  std::optional<uint64_t> keptScore;
  {
    Statement s(db_, kBestOf);
    s.Bind(1, run.board).Bind(2, run.playerId);
    if (s.Step()) {
      kept = s.Text(0);
      keptScore = s.Number(1);
    }
  }
  // The replay shown for the player is the first run that reached the best: a later run of the
  // same score shows nothing new, and is dropped like any run below the best.
  const bool isBest = standing.best == run.score && (!keptScore || *keptScore < run.score);
  // With 900 kept, a run of 1000 whose standing.best is 1000 takes its place, and the replay of
  // the 900 run is dropped. A run of 800, or a second one of 1000, loses its own replay instead.
  if (isBest) {
    Statement(db_, kSetBest).Bind(1, run.board).Bind(2, run.playerId).Bind(3, run.runId).Bind(4, run.score).Step();
    if (kept && *kept != run.runId) Statement(db_, kDropReplay).Bind(1, *kept).Step();
  } else if (kept != run.runId) {
    // Not reached for the kept run itself, so repeating the call for it leaves its replay in
    // place.
    Statement(db_, kDropReplay).Bind(1, run.runId).Step();
  }
  Statement(db_, kRanked).Bind(1, run.runId).Bind(2, standing.best).Bind(3, standing.rank).Step();
  t.Commit();
}

std::optional<RunStatus> SqliteVerifyQueue::Status(const std::string& runId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, kStatus);
  s.Bind(1, runId);
  if (!s.Step()) return std::nullopt;
  RunStatus status;
  status.board = s.Text(4);
  status.playerId = s.Text(5);
  switch (s.Number(0)) {
    case kVerified:
      status.kind = RunStatus::Kind::Verified;
      status.standing = Standing{s.Number(2), s.Number(3)};
      break;
    case kRefused:
      status.kind = RunStatus::Kind::Refused;
      status.reason = s.Text(1);
      break;
    default: break;  // accepted but not yet ranked is still pending to the player
  }
  return status;
}

std::optional<std::string> SqliteVerifyQueue::BestReplay(const std::string& board, const std::string& playerId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, kBestReplay);
  s.Bind(1, board).Bind(2, playerId);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

// Counts pending and leased runs; accepted ones that still wait for their rank are left out.
size_t SqliteVerifyQueue::Waiting() {
  std::lock_guard lock(mutex_);
  Statement s(db_, kWaiting);
  return s.Step() ? static_cast<size_t>(s.Number(0)) : 0;
}

}  // namespace korvane::leaderboard
