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
#include <variant>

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

// False in a sanitizer build, whose shadow memory takes terabytes of address space up front:
// there the game plays without the memory limit, and with ten times the CPU time (it runs about
// ten times slower), up to the same --cpu-seconds.
extern const bool kLimitsMemory;

inline constexpr double kCpuSecondsBase = 5;
inline constexpr double kCpuSecondsPerMinute = 2;

// Wall time a run may take for a CPU limit: a loaded machine shares its cores.
std::chrono::seconds WallLimit(double cpuSeconds);

// What playing an accepted file takes.
struct PlayPlan {
  double cpuSeconds = 0;
  std::string runDigest;  // see Verdict
};

// The checks of the replay file before it is played (`file` holds run.replay): it reads whole,
// with its end, and names this service's data and version, the board's day and that day's
// seed. A damaged or foreign replay is refused without being played.
std::variant<Verdict, PlayPlan> CheckBeforePlay(const RunSubmission& run, const VerifierSetup& setup,
                                               const std::filesystem::path& file);

// Accepted, refused with a reason, or nothing when this machine could not try (no temporary
// folder, no process): then the run is left to its lease, for another verifier.
std::optional<Verdict> VerifyRun(const RunSubmission& run, const VerifierSetup& setup);

}  // namespace korvane::leaderboard
