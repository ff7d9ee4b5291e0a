#pragma once
// One challenge run proven or refused: its replay read with the game's own reader, its header
// held to this service's data, day and seed, then played by the game's own binary, headless, in
// a child process with a CPU-time and an address-space limit, and its report held to the claim.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "server/verify_queue.h"

namespace korvane::leaderboard {

struct VerifierSetup {
  std::filesystem::path game;    // the korvane binary
  std::string dataDigest;        // of the game's data, which every accepted replay must name
  std::string version;           // of the game, likewise
  // The CPU time a run may take: kBase plus kPerMinute for each minute of play it records, at
  // most maxCpuSeconds. A 2-minute run takes about a second here.
  double maxCpuSeconds = 60;
  uint64_t memoryBytes = uint64_t{1} << 30;
  std::filesystem::path tempDir = std::filesystem::temp_directory_path();
  // Set when the verifier stops: a game under way is ended, and the run gets no verdict.
  const std::atomic<bool>* stopping = nullptr;
};

inline constexpr double kCpuSecondsBase = 5;
inline constexpr double kCpuSecondsPerMinute = 2;

// Wall time a run may take for a CPU limit: a loaded machine shares its cores.
std::chrono::seconds WallLimit(double cpuSeconds);

// Accepted, refused with a reason, or nothing when this machine could not try (no temporary
// folder, no process): then the run is left to its lease, for another verifier.
std::optional<Verdict> VerifyRun(const RunSubmission& run, const VerifierSetup& setup);

}  // namespace korvane::leaderboard
