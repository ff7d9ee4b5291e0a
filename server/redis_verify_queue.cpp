/*
 * Moves runs from submission to a ranked result by Lua scripts, one for each change of state.
 * Redis runs a script without other commands in between, so a run's hash, its stream entry and the
 * sets beside it change together. A run passes through Enqueue, Take, Report, Accepted and Ranked
 * in that order, and ReclaimExpired sends it back to Take when a lease has run out. The state in
 * the run's hash decides what a script may do to it; the stream gives the order. The C++ side
 * builds arguments and unpacks replies, and holds nothing about a run between calls, so several
 * processes can work on one queue.
 */
#include "server/redis_verify_queue.h"

#include <hiredis/hiredis.h>

#include <cstdlib>

#include "server/sqlite_verify_queue.h"  // kMaxLeases

namespace korvane::leaderboard {
namespace {

using Clock = std::chrono::system_clock;

// The scripts declare only the queue as a key and build the run, digest and best keys from this
// prefix. On a cluster that works because the braces put all of them in the queue's slot; keys
// without the same tag could lie on another node.
constexpr const char* kPrefix = "korvane:runs:{runs}:";
const std::string kQueue = std::string(kPrefix) + "queue";

// States as the SQLite queue numbers them: pending, leased, accepted, verified, refused.

// KEYS: queue. ARGV: prefix, id, board, player, name, claimed, replay, now (ms).
constexpr const char* kEnqueueScript = R"(
local run = ARGV[1] .. 'run:' .. ARGV[2]
if redis.call('EXISTS', run) == 1 then return 0 end
redis.call('HSET', run, 'board', ARGV[3], 'player_id', ARGV[4], 'player_name', ARGV[5], 'claimed', ARGV[6],
           'replay', ARGV[7], 'submitted', ARGV[8], 'state', 0, 'leases', 0)
redis.call('XADD', KEYS[1], '*', 'run', ARGV[2])
return 1
)";

// Milliseconds on the server's clock, the one clock every verifier's lease is measured on.
#define KORVANE_NOW_MS "local t = redis.call('TIME'); local now = t[1] * 1000 + math.floor(t[2] / 1000)\n"

// KEYS: queue. ARGV: prefix, worker, lease (ms), most leases, reason when they ran out.
// A run another worker has held quiet for longer than a lease (it died) comes first, then a
// new one. Entries of runs decided meanwhile are dropped on the way.
constexpr const char* kTakeScript = KORVANE_NOW_MS R"(
for _ = 1, 16 do
  local entries = redis.call('XAUTOCLAIM', KEYS[1], 'verifiers', ARGV[2], ARGV[3], '0-0', 'COUNT', 1)[2]
  if #entries == 0 then
    local fresh = redis.call('XREADGROUP', 'GROUP', 'verifiers', ARGV[2], 'COUNT', 1, 'STREAMS', KEYS[1], '>')
    if not fresh or #fresh[1][2] == 0 then return false end
    entries = fresh[1][2]
  end
  local entry, id = entries[1][1], entries[1][2][2]
  local run = ARGV[1] .. 'run:' .. id
  local f = redis.call('HMGET', run, 'state', 'leases', 'lease_until')
  if f[1] == '1' and tonumber(f[3]) > now then
    -- its holder's lease is longer than this caller's: still the holder's
  elseif f[1] ~= '0' and f[1] ~= '1' then
    redis.call('XACK', KEYS[1], 'verifiers', entry)
    redis.call('XDEL', KEYS[1], entry)
  elseif tonumber(f[2]) >= tonumber(ARGV[4]) then
    redis.call('HSET', run, 'state', 4, 'reason', ARGV[5])
    redis.call('HDEL', run, 'replay', 'worker')
    redis.call('XACK', KEYS[1], 'verifiers', entry)
    redis.call('XDEL', KEYS[1], entry)
  else
    local leases = redis.call('HINCRBY', run, 'leases', 1)
    redis.call('HSET', run, 'state', 1, 'worker', ARGV[2], 'entry', entry, 'lease_until', now + tonumber(ARGV[3]))
    local r = redis.call('HMGET', run, 'board', 'player_id', 'player_name', 'claimed', 'replay', 'submitted')
    return {id, r[1], r[2], r[3], r[4], r[5], r[6], leases}
  end
end
return false
)";

// KEYS: queue. ARGV: prefix, most leases, reason when they ran out. Leases that ran out go
// back to the end of the queue as new entries, or are refused after the last one.
constexpr const char* kReclaimScript = KORVANE_NOW_MS R"(
local back = 0
for _, p in ipairs(redis.call('XPENDING', KEYS[1], 'verifiers', '-', '+', 1000)) do
  local entry = p[1]
  local e = redis.call('XRANGE', KEYS[1], entry, entry)
  local id = #e > 0 and e[1][2][2]
  local run = id and ARGV[1] .. 'run:' .. id
  local f = run and redis.call('HMGET', run, 'state', 'lease_until', 'leases') or {}
  if f[1] == '1' and tonumber(f[2]) <= now then
    redis.call('XACK', KEYS[1], 'verifiers', entry)
    redis.call('XDEL', KEYS[1], entry)
    redis.call('HDEL', run, 'worker')
    if tonumber(f[3]) >= tonumber(ARGV[2]) then
      redis.call('HSET', run, 'state', 4, 'reason', ARGV[3])
      redis.call('HDEL', run, 'replay')
    else
      redis.call('HSET', run, 'state', 0)
      redis.call('XADD', KEYS[1], '*', 'run', id)
      back = back + 1
    end
  end
end
return back
)";
#undef KORVANE_NOW_MS

// KEYS: queue. ARGV: prefix, id, worker, lease number, accepted (1/0), reason, digest, board,
// player, the reason for another player's run. Returns 0 when the lease is not the worker's,
// 1 when recorded as given, 2 when refused as another player's run.
constexpr const char* kReportScript = R"(
local run = ARGV[1] .. 'run:' .. ARGV[2]
local f = redis.call('HMGET', run, 'state', 'worker', 'leases', 'entry', 'submitted')
if f[1] ~= '1' or f[2] ~= ARGV[3] or f[3] ~= ARGV[4] then return 0 end
local accepted, result = ARGV[5] == '1', 1
local digests = ARGV[1] .. 'digests:' .. ARGV[8]
if accepted and ARGV[7] ~= '' then
  local owner = redis.call('HGET', digests, ARGV[7])
  if owner and owner ~= ARGV[9] then accepted, result = false, 2 end
end
if accepted then
  redis.call('HSET', run, 'state', 2)
  if ARGV[7] ~= '' then
    redis.call('HSET', run, 'digest', ARGV[7])
    redis.call('HSETNX', digests, ARGV[7], ARGV[9])
  end
  redis.call('ZADD', ARGV[1] .. 'accepted', f[5], ARGV[2])
else
  redis.call('HSET', run, 'state', 4, 'reason', result == 2 and ARGV[10] or ARGV[6])
  redis.call('HDEL', run, 'replay')
end
redis.call('HDEL', run, 'worker')
redis.call('XACK', KEYS[1], 'verifiers', f[4])
redis.call('XDEL', KEYS[1], f[4])
return result
)";

// KEYS: queue. ARGV: prefix, most. [[id, board, player, name, score]…], oldest first.
constexpr const char* kAcceptedScript = R"(
local out = {}
for _, id in ipairs(redis.call('ZRANGE', ARGV[1] .. 'accepted', 0, tonumber(ARGV[2]) - 1)) do
  local f = redis.call('HMGET', ARGV[1] .. 'run:' .. id, 'board', 'player_id', 'player_name', 'claimed')
  out[#out + 1] = {id, f[1], f[2], f[3], f[4]}
end
return out
)";

// KEYS: queue. ARGV: prefix, id, board, player, score, best, rank. The replay shown for the
// player is the first run that reached the best; any other's replay is dropped.
constexpr const char* kRankedScript = R"(
local run = ARGV[1] .. 'run:' .. ARGV[2]
if redis.call('HGET', run, 'state') ~= '2' then return 0 end
local bests = ARGV[1] .. 'best:' .. ARGV[3]
local kept = redis.call('HGET', bests, ARGV[4])
local keptScore, keptId
if kept then
  local colon = string.find(kept, ':', 1, true)
  keptScore, keptId = tonumber(string.sub(kept, 1, colon - 1)), string.sub(kept, colon + 1)
end
local score = tonumber(ARGV[5])
if tonumber(ARGV[6]) == score and (not kept or keptScore < score) then
  redis.call('HSET', bests, ARGV[4], ARGV[5] .. ':' .. ARGV[2])
  if kept and keptId ~= ARGV[2] then redis.call('HDEL', ARGV[1] .. 'run:' .. keptId, 'replay') end
elseif keptId ~= ARGV[2] then
  redis.call('HDEL', run, 'replay')
end
redis.call('HSET', run, 'state', 3, 'best', ARGV[6], 'rank', ARGV[7])
redis.call('ZREM', ARGV[1] .. 'accepted', ARGV[2])
return 1
)";

// One wording for both places that give up on a run, Take and ReclaimExpired. It is built from the
// same kMaxLeases that the scripts get as their limit, so text and limit change together.
std::string LeasesRanOut() {
  return "the replay could not be verified: its verifier stopped " + std::to_string(kMaxLeases) + " times";
}

// Copies by length, so a replay with zero bytes in it arrives whole. A nil, such as a hash field
// that is not there, becomes an empty string; callers that must tell the two apart look at the
// reply's type first.
std::string Text(const redisReply* r) {
  if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
  return std::string(r->str, r->len);
}

// Scripts answer with integers for what they count and with strings for what they read from a
// hash, and both are taken here. A nil, an empty string or a negative integer gives 0.
uint64_t Number(const redisReply* r) {
  if (r && r->type == REDIS_REPLY_INTEGER && r->integer >= 0) return static_cast<uint64_t>(r->integer);
  return std::strtoull(Text(r).c_str(), nullptr, 10);
}

// Checks only that the array has this place. What lies there may still be a nil, which Text and
// Number turn into an empty string or 0.
const redisReply* Element(const redisReply* r, size_t i) {
  if (!r || r->type != REDIS_REPLY_ARRAY || i >= r->elements) throw StoreError("redis: a reply of the wrong shape");
  return r->element[i];
}

uint64_t Millis(Clock::time_point t) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

}  // namespace

RedisVerifyQueue::RedisVerifyQueue(const StoreAddress& address)
    : router_(address),
      enqueue_(kEnqueueScript),
      take_(kTakeScript),
      report_(kReportScript),
      accepted_(kAcceptedScript),
      ranked_(kRankedScript),
      reclaim_(kReclaimScript) {
  try {
    // Starting the group at 0 rather than at the stream's end lets it hand out entries added
    // before the group existed. MKSTREAM makes the stream when there is none yet, as on a new
    // server.
    router_.Command(kQueue, {"XGROUP", "CREATE", kQueue, "verifiers", "0", "MKSTREAM"}, true);
  } catch (const StoreError& e) {
    // Each process that starts after the first gets this error, which is harmless: the group keeps
    // its position and its pending entries. Anything else leaves the constructor.
    if (std::string(e.what()).find("BUSYGROUP") == std::string::npos) throw;  // else made before
  }
}

// A run id that already has a hash is left as it is, with no second stream entry, so repeating the
// call after a lost reply does not queue the run twice or reset its state. The script's 0 or 1 is
// dropped: the caller is not told which it was. The submission time comes from this machine's
// clock, unlike the leases, which use the server's.
void RedisVerifyQueue::Enqueue(const RunSubmission& run) {
  router_.Run(enqueue_,
              {kQueue, kPrefix, run.runId, run.board, run.playerId, run.playerName, std::to_string(run.claimedScore),
               run.replay, std::to_string(Millis(Clock::now()))},
              1, true);
}

// Does not wait for work. Each script call goes through at most 16 entries, dropping those of
// decided runs and refusing those out of leases, so nullopt means that none was leased this time,
// not that the queue is empty.
std::optional<LeasedRun> RedisVerifyQueue::Take(const std::string& worker, std::chrono::milliseconds lease) {
  RedisReply r = router_.Run(
      take_, {kQueue, kPrefix, worker, std::to_string(lease.count()), std::to_string(kMaxLeases), LeasesRanOut()}, 1,
      true);
  if (r->type != REDIS_REPLY_ARRAY) return std::nullopt;
  const auto field = [&](size_t i) { return Text(Element(r.get(), i)); };
  // The places follow the script's return line: id, board, player, name, claimed score, replay,
  // submission time, lease number. The expiry is this machine's estimate, taken after the reply
  // came; the script's own lease_until, on the server's clock, decides when the run may go to
  // another worker.
  LeasedRun leased{RunSubmission{field(0), field(1), field(2), field(3), Number(Element(r.get(), 4)), field(5)},
                   worker,
                   Clock::time_point(std::chrono::milliseconds(Number(Element(r.get(), 6)))),
                   Clock::now() + lease,
                   static_cast<int>(Number(Element(r.get(), 7)))};
  return leased;
}

// Worker and lease number together must match the run's current lease. If a worker holds lease 1,
// loses it and the run is leased again as number 2, a late report for number 1 gets 0 and changes
// nothing, even when the same worker took both.
bool RedisVerifyQueue::Report(const LeasedRun& leased, Verdict& verdict) {
  RedisReply r = router_.Run(report_,
                             {kQueue, kPrefix, leased.run.runId, leased.worker, std::to_string(leased.attempt),
                              verdict.accepted ? "1" : "0", verdict.reason, verdict.accepted ? verdict.runDigest : "",
                              leased.run.board, leased.run.playerId, kAnotherPlayersRun},
                             1, true);
  const uint64_t result = Number(r.get());
  // The script refused an accepted run because its digest belongs to another player. The caller's
  // verdict is overwritten to match what was recorded, and the result is still true, since the
  // report counted.
  if (result == 2) verdict = Verdict{false, kAnotherPlayersRun, ""};
  return result != 0;
}

// Looks at up to 1000 pending entries a call and returns how many runs went back in the queue;
// those refused for having used their last lease are not in the count.
size_t RedisVerifyQueue::ReclaimExpired() {
  return static_cast<size_t>(
      Number(router_.Run(reclaim_, {kQueue, kPrefix, std::to_string(kMaxLeases), LeasesRanOut()}, 1, true).get()));
}

// Reading takes nothing out: a run stays in the set until Ranked removes it. A caller that stops
// between the two gets the same run again on the next call.
std::vector<AcceptedRun> RedisVerifyQueue::Accepted(size_t most) {
  RedisReply r = router_.Run(accepted_, {kQueue, kPrefix, std::to_string(most)}, 1, false);
  std::vector<AcceptedRun> runs;
  for (size_t i = 0; r->type == REDIS_REPLY_ARRAY && i < r->elements; ++i) {
    const redisReply* e = r->element[i];
    runs.push_back(AcceptedRun{Text(Element(e, 0)), Text(Element(e, 1)), Text(Element(e, 2)), Text(Element(e, 3)),
                               Number(Element(e, 4))});
  }
  return runs;
}

// Call it once the score is on the board, with the standing that gave. If the player's best is
// 900, a run of 700 loses its replay; the first run of 900 keeps its own and drops the one shown
// before, and a later 900 loses its own. A second call for the same run finds state 3 and does
// nothing.
void RedisVerifyQueue::Ranked(const AcceptedRun& run, const Standing& standing) {
  router_.Run(ranked_,
              {kQueue, kPrefix, run.runId, run.board, run.playerId, std::to_string(run.score),
               std::to_string(standing.best), std::to_string(standing.rank)},
              1, true);
}

std::optional<RunStatus> RedisVerifyQueue::Status(const std::string& runId) {
  const std::string key = kPrefix + std::string("run:") + runId;
  // Routed by the queue's key, which shares the run's slot. HMGET answers an unknown run with an
  // array of nils, so a nil state is what tells that there is no such run.
  RedisReply r = router_.Command(kQueue, {"HMGET", key, "state", "reason", "best", "rank", "board", "player_id"});
  if (Element(r.get(), 0)->type != REDIS_REPLY_STRING) return std::nullopt;
  RunStatus status;
  status.board = Text(Element(r.get(), 4));
  status.playerId = Text(Element(r.get(), 5));
  const std::string state = Text(Element(r.get(), 0));
  if (state == "3") {
    status.kind = RunStatus::Kind::Verified;
    // Best and rank as Ranked stored them; they do not move when other players pass this one
    // later.
    status.standing = Standing{Number(Element(r.get(), 2)), Number(Element(r.get(), 3))};
  } else if (state == "4") {
    status.kind = RunStatus::Kind::Refused;
    status.reason = Text(Element(r.get(), 1));
  }  // accepted but not yet ranked is still pending to the player
  return status;
}

std::optional<std::string> RedisVerifyQueue::BestReplay(const std::string& board, const std::string& playerId) {
  RedisReply kept = router_.Command(kQueue, {"HGET", kPrefix + std::string("best:") + board, playerId});
  const std::string value = Text(kept.get());
  // The first colon ends the score, which is all digits, so a run id may hold colons itself:
  // "1200:a:b" gives "a:b". A player with nothing kept gives an empty text and no colon.
  const size_t colon = value.find(':');
  if (colon == std::string::npos) return std::nullopt;
  RedisReply replay = router_.Command(kQueue, {"HGET", kPrefix + std::string("run:") + value.substr(colon + 1), "replay"});
  // The two reads are separate commands. A better run ranked between them drops this replay, and
  // the answer is then nullopt.
  if (replay->type != REDIS_REPLY_STRING) return std::nullopt;
  return Text(replay.get());
}

// Counts leased runs too: an entry stays in the stream until its run is decided or its lease is
// reclaimed.
size_t RedisVerifyQueue::Waiting() { return static_cast<size_t>(Number(router_.Command(kQueue, {"XLEN", kQueue}).get())); }

}  // namespace korvane::leaderboard
