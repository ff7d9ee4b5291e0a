#pragma once
// Routing over a Redis Cluster: which of the 16384 slots a key lives in, and which master holds
// each slot. Redis hashes a key's "{tag}" alone when it has a non-empty one, so a board's keys
// ("korvane:board:{NAME}:…") share one slot and one node.
#include <cstdint>
#include <string_view>

namespace korvane::leaderboard {

inline constexpr int kClusterSlots = 16384;

// CRC16 (XMODEM) of the key, or of its hash tag, modulo 16384: what CLUSTER KEYSLOT answers.
uint16_t KeySlot(std::string_view key);

}  // namespace korvane::leaderboard
