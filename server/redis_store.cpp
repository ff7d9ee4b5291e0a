#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace korvane::leaderboard {

namespace {

// KEYS: best, names. ARGV: score, player id, name. Keeps the better score; returns the best
// and the number of players above it. Most runs are no new best: those cost ZADD, ZSCORE and
// ZCOUNT, and only a change (a player's first score included) writes the name.
constexpr const char* kSubmitScript = R"(
local best = ARGV[1]
if redis.call('ZADD', KEYS[1], 'GT', 'CH', best, ARGV[2]) == 1 then
  redis.call('HSETNX', KEYS[2], ARGV[2], ARGV[3])
else
  best = redis.call('ZSCORE', KEYS[1], ARGV[2])
end
return {best, redis.call('ZCOUNT', KEYS[1], '(' .. best, '+inf')}
)";

// KEYS: best, names. ARGV: player id. Returns best, name, players above; nil when not on the board.
constexpr const char* kFindScript = R"(
local best = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not best then return false end
return {best, redis.call('HGET', KEYS[2], ARGV[1]) or '', redis.call('ZCOUNT', KEYS[1], '(' .. best, '+inf')}
)";

constexpr const char* kHealthKey = "korvane:health";

std::string TokenKey(const TokenHash& hash) { return "korvane:token:" + ToHex(hash); }
std::string BestKey(const std::string& board) { return "korvane:board:{" + board + "}:best"; }
std::string NamesKey(const std::string& board) { return "korvane:board:{" + board + "}:names"; }

std::string Text(const redisReply* r) {
  if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
  return std::string(r->str, r->len);
}

// Scores come back as decimal doubles; every whole number up to 2^53 is exact.
uint64_t Score(const redisReply* r) {
  const std::string text = Text(r);
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !(d >= 0) || d > 9007199254740992.0 ||
      std::floor(d) != d)
    throw StoreError("redis: a score that is not a whole number: " + text.substr(0, 32));
  return static_cast<uint64_t>(d);
}

uint64_t Count(const redisReply* r) {
  if (!r || r->type != REDIS_REPLY_INTEGER || r->integer < 0)
    throw StoreError("redis: expected a count");
  return static_cast<uint64_t>(r->integer);
}

const redisReply* Element(const redisReply* r, size_t i) {
  if (!r || r->type != REDIS_REPLY_ARRAY || i >= r->elements)
    throw StoreError("redis: a reply of the wrong shape");
  return r->element[i];
}

}  // namespace

RedisStore::RedisStore(const StoreAddress& address)
    : router_(std::make_unique<RedisRouter>(address)),
      submit_(kSubmitScript),
      find_(kFindScript) {
  Reply reply = Command("", {"CONFIG", "GET", "appendonly"});
  appendOnly_ = reply->type == REDIS_REPLY_ARRAY && reply->elements == 2 && Text(reply->element[1]) == "yes";
}

template <typename F>
auto RedisStore::Writing(F&& write) {
  try {
    auto result = write();
    writes_.Succeeded();
    return result;
  } catch (const StoreError& e) {
    constexpr std::string_view prefix = "redis: ";
    const std::string why = e.what();
    writes_.Failed(why.starts_with(prefix) ? why.substr(prefix.size()) : why);
    throw;
  }
}

void RedisStore::AddPlayer(const Player& player) {
  const std::string hash(reinterpret_cast<const char*>(player.tokenHash.data()), player.tokenHash.size());
  const std::string key = TokenKey(player.tokenHash);
  Writing([&] { return Command(key, {"HSET", key, "id", player.id, "name", player.name, "hash", hash}, true); });
}

std::optional<Player> RedisStore::FindPlayer(const TokenHash& tokenHash) {
  const std::string key = TokenKey(tokenHash);
  Reply r = Command(key, {"HMGET", key, "id", "name", "hash"});
  if (Element(r.get(), 0)->type != REDIS_REPLY_STRING) return std::nullopt;
  Player p{Text(Element(r.get(), 0)), Text(Element(r.get(), 1)), {}};
  const std::string hash = Text(Element(r.get(), 2));
  if (hash.size() != p.tokenHash.size()) return std::nullopt;
  std::memcpy(p.tokenHash.data(), hash.data(), hash.size());
  return p;
}

Standing RedisStore::Submit(const std::string& board, const Player& player, uint64_t score) {
  Reply r = Writing([&] { return Run(submit_, {BestKey(board), NamesKey(board), std::to_string(score), player.id, player.name}, true); });
  return Standing{Score(Element(r.get(), 0)), 1 + Count(Element(r.get(), 1))};
}

// Two plain commands rather than a script: Redis spends more on a script's calls and tables
// than on the commands themselves, and every id on a board has had its name since it got there.
std::vector<Entry> RedisStore::Top(const std::string& board, int limit) {
  const std::string bestKey = BestKey(board);
  Reply ranked = Command(bestKey, {"ZREVRANGE", bestKey, "0", std::to_string(limit - 1), "WITHSCORES"});
  if (ranked->type != REDIS_REPLY_ARRAY) throw StoreError("redis: a reply of the wrong shape");
  std::vector<Entry> entries;
  if (ranked->elements == 0) return entries;
  std::vector<std::string> names{"HMGET", NamesKey(board)};
  for (size_t i = 0; i + 1 < ranked->elements; i += 2) {
    names.push_back(Text(ranked->element[i]));
    entries.push_back(Entry{0, {}, Score(ranked->element[i + 1]), Text(ranked->element[i])});
  }
  Reply found = Command(bestKey, names);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].name = Text(Element(found.get(), i));
  AssignRanks(entries);
  return entries;
}

std::optional<Entry> RedisStore::Find(const std::string& board, const std::string& playerId) {
  Reply r = Run(find_, {BestKey(board), NamesKey(board), playerId}, false);
  if (r->type == REDIS_REPLY_NIL) return std::nullopt;
  return Entry{1 + Count(Element(r.get(), 2)), Text(Element(r.get(), 1)), Score(Element(r.get(), 0)), playerId};
}

// Every master is asked: a cluster with one master down cannot store the boards of its slots.
std::optional<std::string> RedisStore::Problem() {
  if (std::optional<std::string> silent = router_->SilentMaster()) return "storage unavailable: " + *silent;
  writes_.ProbeIfDue([&] { Writing([&] { return Command(kHealthKey, {"SET", kHealthKey, "1"}, true); }); });
  return writes_.Problem();
}

}  // namespace korvane::leaderboard
