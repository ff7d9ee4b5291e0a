/*
 * Sends each command to the node that holds its key's slot and keeps the slot map current while
 * the cluster changes. Run goes through Command and Command through Call, which looks the node up,
 * sends, and then returns the reply, follows a redirection, or pauses and has the map refreshed
 * before it tries again. The map is shared by all callers under mutex_, which is held for lookups
 * and changes but not while waiting on the network. A refresh takes refreshing_ first and mutex_
 * inside it, so Refresh must not be called with mutex_ held.
 */
#include "server/redis_cluster.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <thread>

namespace korvane::leaderboard {
namespace {

using Clock = std::chrono::steady_clock;

// How long a cluster's call keeps trying over a failover (a master's death is noticed after the
// cluster's node timeout, and its replica elected after that) before it is answered as failed.
constexpr auto kFailoverBudget = std::chrono::seconds(3);

// Starts from zero and feeds each byte in at the top, high bit first; the casts drop what the int
// arithmetic shifts past 16 bits. "123456789" gives 0x31C3, which is slot 12739.
uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Only error replies count, so a stored value that happens to begin with "MOVED " is not taken for
// a redirection.
bool Starts(const redisReply* r, std::string_view prefix) {
  return r->type == REDIS_REPLY_ERROR && std::string_view(r->str, r->len).starts_with(prefix);
}

// "MOVED 3999 127.0.0.1:6381" or "ASK …": the node named at the end.
bool Redirection(const redisReply* r, RedisEndpoint& to) {
  const std::string_view text(r->str, r->len);
  // The last space and the last colon, so that an IPv6 host keeps its own colons: "MOVED 5
  // ::1:6381" gives "::1" and 6381.
  const size_t space = text.rfind(' ');
  const size_t colon = text.rfind(':');
  if (space == std::string_view::npos || colon == std::string_view::npos || colon < space) return false;
  to.host = std::string(text.substr(space + 1, colon - space - 1));
  const auto [end, ec] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), to.port);
  return ec == std::errc() && !to.host.empty();
}

}  // namespace

uint16_t KeySlot(std::string_view key) {
  if (const size_t open = key.find('{'); open != std::string_view::npos) {
    // The first closing brace after the first opening one decides: "{}{x}" has an empty tag there,
    // so the whole key is hashed and the x is not looked at.
    const size_t close = key.find('}', open + 1);
    if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
  }
  return static_cast<uint16_t>(Crc16(key) % kClusterSlots);
}

// Keeps the pointer, not a copy, so the text must outlive the script. The 20 digest bytes become
// 40 lowercase hex digits, high half first: 0xa3 is "a3".
RedisScript::RedisScript(const char* text) : body(text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text, std::strlen(text), digest, &length, EVP_sha1(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    sha1 += kHex[digest[i] >> 4];
    sha1 += kHex[digest[i] & 15];
  }
}

RedisReply RedisRouter::Command(std::string_view key, const std::vector<std::string>& args, bool write) {
  RedisReply reply = Call(key, RedisCommand(args), write);
  if (reply->type == REDIS_REPLY_ERROR && std::strncmp(reply->str, "NOSCRIPT", 8) != 0)
    throw StoreError("redis: " + std::string(reply->str, reply->len).substr(0, 200));
  return reply;
}

// The first key picks the node, so keysAndArgs must not be empty.
RedisReply RedisRouter::Run(const RedisScript& script, const std::vector<std::string>& keysAndArgs, int keys, bool write) {
  std::vector<std::string> args{"EVALSHA", script.sha1, std::to_string(keys)};
  args.insert(args.end(), keysAndArgs.begin(), keysAndArgs.end());
  RedisReply reply = Command(keysAndArgs.front(), args, write);
  if (reply->type != REDIS_REPLY_ERROR) return reply;  // else NOSCRIPT
  // NOSCRIPT means that nothing ran, so sending the script again in full repeats no work. EVAL
  // also leaves it in that server's cache for the next EVALSHA; the key count and arguments stay
  // as they were.
  args[0] = "EVAL";
  args[1] = script.body;
  return Command(keysAndArgs.front(), args, write);
}

RedisRouter::RedisRouter(const StoreAddress& address)
    : cluster_(address.kind == StoreAddress::Kind::RedisCluster), seeds_([&] {
        std::vector<RedisEndpoint> seeds;
        for (const auto& [host, port] : address.nodes) seeds.push_back({host, port});
        return seeds;
      }()) {
  if (!cluster_) {
    // The address must name at least one node. NodeAt needs no lock here, as no other thread has
    // the router yet.
    slots_.fill(NodeAt(seeds_.front().host, seeds_.front().port));
    return;
  }
  Refresh(Clock::now());
  // From here on no slot is empty: later changes replace a slot's node but never clear it, which
  // is why Call uses what NodeFor gives without a null check.
  std::shared_lock lock(mutex_);
  for (const auto& node : slots_)
    if (!node) throw StoreError("redis cluster: no node named answered with a slot map that gives every slot a master");
}

// The caller holds mutex_ exclusively, since this may add to nodes_. One node per address, so all
// its slots share the same connections.
std::shared_ptr<RedisNode> RedisRouter::NodeAt(const std::string& host, int port) {
  auto& node = nodes_[{host, port}];
  if (!node) node = std::make_shared<RedisNode>(host, port);
  return node;
}

std::shared_ptr<RedisNode> RedisRouter::NodeFor(uint16_t slot) {
  std::shared_lock lock(mutex_);
  // A copy of the pointer, so the node stays alive for a call in progress even if the slot moves
  // to another.
  return slots_[slot];
}

void RedisRouter::Refresh(Clock::time_point failedAt) {
  if (!cluster_) return;
  std::lock_guard lock(refreshing_);
  // failedAt is when the failed command was sent. If ten callers sent at 0 s and the first
  // finishes a refresh at 1.1 s, the nine that waited for refreshing_ find 1.1 > 0 and go on with
  // the new map.
  if (refreshed_ > failedAt) return;  // another caller asked since
  std::vector<RedisEndpoint> asks;
  {
    // Addresses are copied out because RefreshFrom takes mutex_ exclusively and would block on a
    // lock still held here.
    std::shared_lock nodes(mutex_);
    for (const auto& [address, node] : nodes_) asks.push_back({address.first, address.second});
  }
  // The seeds come last, but on the first refresh they are all there is, as nodes_ is still empty.
  asks.insert(asks.end(), seeds_.begin(), seeds_.end());
  for (const RedisEndpoint& e : asks)
    if (RefreshFrom(e)) break;
  // Set even when no node answered. A caller's next attempt has a later send time, so it asks
  // again.
  refreshed_ = Clock::now();
}

// CLUSTER SLOTS answers ranges: [first, last, [host, port, id], [replica…]…]. A failed replica
// is left out, so a master listed with none has no copy to wait for.
bool RedisRouter::RefreshFrom(const RedisEndpoint& endpoint) {
  // Half a second to connect and half to answer, so that one dead node takes only part of the
  // failover budget.
  const timeval timeout{0, 500000};
  redisContext* c = redisConnectWithTimeout(endpoint.host.c_str(), endpoint.port, timeout);
  if (!c || c->err) {
    if (c) redisFree(c);
    return false;
  }
  redisSetTimeout(c, timeout);
  RedisReply map(static_cast<redisReply*>(redisCommand(c, "CLUSTER SLOTS")));
  // The reply has memory of its own and outlives the connection.
  redisFree(c);
  if (!map || map->type != REDIS_REPLY_ARRAY || map->elements == 0) return false;
  struct Range {
    long long first, last;
    RedisEndpoint master;
    bool replicated;
  };
  // Every range is checked before the map is touched, so a malformed answer changes nothing.
  std::vector<Range> ranges;
  for (size_t i = 0; i < map->elements; ++i) {
    const redisReply* r = map->element[i];
    if (r->type != REDIS_REPLY_ARRAY || r->elements < 3 || r->element[0]->type != REDIS_REPLY_INTEGER ||
        r->element[1]->type != REDIS_REPLY_INTEGER || r->element[2]->type != REDIS_REPLY_ARRAY ||
        r->element[2]->elements < 2 || r->element[2]->element[0]->type != REDIS_REPLY_STRING ||
        r->element[2]->element[1]->type != REDIS_REPLY_INTEGER)
      return false;
    const long long first = r->element[0]->integer;
    const long long last = r->element[1]->integer;
    if (first < 0 || last < first || last >= kClusterSlots) return false;
    std::string host(r->element[2]->element[0]->str, r->element[2]->element[0]->len);
    if (host.empty() || host == "?") host = endpoint.host;  // "the address you asked"
    // Three elements are the first slot, the last slot and the master; a fourth is a replica, and
    // then writes wait for a copy.
    ranges.push_back({first, last, {host, static_cast<int>(r->element[2]->element[1]->integer)}, r->elements > 3});
  }
  // Slots that no range covers keep the node they had.
  std::unique_lock lock(mutex_);
  for (const Range& range : ranges) {
    std::shared_ptr<RedisNode> node = NodeAt(range.master.host, range.master.port);
    node->SetReplicated(range.replicated);
    for (long long s = range.first; s <= range.last; ++s) slots_[static_cast<size_t>(s)] = node;
  }
  return true;
}

std::optional<std::string> RedisRouter::SilentMaster() {
  std::vector<std::shared_ptr<RedisNode>> masters;
  {
    std::shared_lock lock(mutex_);
    for (const auto& node : slots_)
      if (node && std::find(masters.begin(), masters.end(), node) == masters.end()) masters.push_back(node);
  }
  for (const auto& node : masters) {
    const auto sent = Clock::now();
    std::string why;
    try {
      // Sent as a read, so a master without a reachable replica still counts as answering.
      RedisReply reply = std::move(node->Call({RedisCommand({"PING"})}, false).back());
      if (reply->type == REDIS_REPLY_STATUS && std::string_view(reply->str, reply->len) == "PONG") continue;
      why = reply->type == REDIS_REPLY_ERROR ? std::string(reply->str, reply->len).substr(0, 200) : "no PONG";
    } catch (const StoreError& e) {
      why = e.what();
    }
    Refresh(sent);
    return "redis " + node->host() + ":" + std::to_string(node->port()) + ": " + why;
  }
  return std::nullopt;
}

RedisReply RedisRouter::Call(std::string_view key, const std::string& command, bool write) {
  const uint16_t slot = KeySlot(key);
  const auto deadline = Clock::now() + kFailoverBudget;
  std::shared_ptr<RedisNode> asked;  // after ASK: that node, for this call only
  std::string why;
  // A single server gets attempts 0 and 1. A cluster's deadline is checked between attempts, so
  // one already under way may end after it.
  for (int attempt = 0;; ++attempt) {
    // A single server gets one more try at once (a connection broke since its last use); a
    // cluster, until its failover is done.
    if (attempt > 0 && (cluster_ ? Clock::now() >= deadline : attempt > 1)) throw StoreError(why);
    // Taken anew for each attempt: an older time would lie before the last refresh, and Refresh
    // would return without asking.
    const auto sent = Clock::now();
    std::shared_ptr<RedisNode> node = asked ? asked : NodeFor(slot);
    bool wasAsked = asked != nullptr;
    // An ASK holds for one attempt; if that node fails, the next goes back to the slot's master.
    asked.reset();
    RedisReply reply;
    try {
      // ASKING covers only the next command on its connection, so both go in one call, which keeps
      // them adjacent. The last reply is the command's own.
      std::vector<RedisReply> replies =
          node->Call(wasAsked ? std::vector<std::string>{RedisCommand({"ASKING"}), command}
                              : std::vector<std::string>{command},
                     write);
      reply = std::move(replies.back());
    } catch (const RedisUnreachable& e) {
      why = e.what();
      if (cluster_) {
        // Pauses grow by 10 ms an attempt, from 10 ms up to 100 ms from the tenth on.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * (attempt + 1), 100)));
        Refresh(sent);
      }
      continue;
    }
    // Errors included: what follows applies to clusters only.
    if (!cluster_) return reply;
    RedisEndpoint to;
    if (Starts(reply.get(), "MOVED ") && Redirection(reply.get(), to)) {
      {
        std::unique_lock lock(mutex_);
        // Corrected from the reply itself, because the refresh below may be skipped or find no
        // node that answers.
        slots_[slot] = NodeAt(to.host, to.port);
      }
      Refresh(sent);  // a slot moved: others likely did too
      why = "redis: slot " + std::to_string(slot) + " keeps moving";
      continue;
    }
    if (Starts(reply.get(), "ASK ") && Redirection(reply.get(), to)) {
      // The slot map stays as it is, since the slot still belongs to the old master while its keys
      // move. The lock is for NodeAt, which may add the node.
      std::unique_lock lock(mutex_);
      asked = NodeAt(to.host, to.port);
      why = "redis: slot " + std::to_string(slot) + " keeps being asked elsewhere";
      continue;
    }
    // States that pass once a failover, a load or a slot's move is over. READONLY comes from a
    // node that is now a replica, so the fresh map matters as much as the pause.
    if (Starts(reply.get(), "CLUSTERDOWN") || Starts(reply.get(), "TRYAGAIN") || Starts(reply.get(), "LOADING") ||
        Starts(reply.get(), "READONLY") || Starts(reply.get(), "MASTERDOWN")) {
      why = "redis: " + std::string(reply->str, reply->len).substr(0, 200);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * (attempt + 1), 100)));
      Refresh(sent);
      continue;
    }
    // Any other error goes back as a reply, for Command to throw or Run to act on.
    return reply;
  }
}

}  // namespace korvane::leaderboard
