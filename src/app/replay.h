#pragma once
// Recording a run and playing it back. The recorder sees the pointer at every frame's and every
// fixed step's snapshot (the input layer's snapshot hook) and writes each frame with its steps
// when the frame ends; the player hands those samples back at the same frames and steps, with
// the recorded frame times and the screens they were sampled on, so that the same seed, data and
// version give the same game on any screen (the game converts a pointer with its sample's
// screen, snake/field_view.h), and compares the state hash at every checkpoint.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/replay_file.h"

namespace korvane {

class ReplayRecorder {
 public:
  ReplayRecorder() = default;
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Opens the file, writes the header and the profile files of `dataDir` as they are now (a
  // replay starts from them), and hooks the input; call after the input is attached.
  bool Start(const std::filesystem::path& file, const ReplayHeader& header, const std::filesystem::path& dataDir,
             std::string& error);
  bool recording() const { return writer_.isOpen(); }
  // After each frame, with the state hash the frame left.
  void EndFrame(uint64_t hash);
  // The run's end: the end record, the file closed, the input unhooked. False when a write
  // failed (a full disk) or the file reached its cap (`full`): the replay then ends at the last
  // frame written whole.
  bool Finish(uint64_t hash);
  bool full() const { return writer_.full(); }

 private:
  ReplayWriter writer_;
  PointerSample pointer_;
  std::vector<PointerSample> steps_;
  long long frames_ = 0;
  int checkpointFrames_ = 60;
};

struct Divergence {
  long long frame = 0;  // 0-based
  std::string what;
};

class ReplayPlayer {
 public:
  // Hooks the input; call after the input is attached to the engine.
  explicit ReplayPlayer(Replay replay);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  const Replay& replay() const { return replay_; }
  bool done() const { return next_ >= replay_.frames.size(); }
  long long framesPlayed() const { return static_cast<long long>(next_); }
  // The next frame: gives its time.
  float BeginFrame();
  // After the frame, with the state hash it left: checks its steps and its checkpoint.
  void EndFrame(uint64_t hash);
  // The first place where the game went another way than the recording.
  const std::optional<Divergence>& divergence() const { return divergence_; }

 private:
  void Diverged(long long frame, std::string what);

  Replay replay_;
  size_t next_ = 0;          // the frame being played, or the next one
  size_t stepsSeen_ = 0;     // in the frame being played
  size_t nextCheckpoint_ = 0;
  std::optional<Divergence> divergence_;
};

// Writes the replay's profile files into a fresh data directory; false with a reason.
bool RestoreProfile(const Replay& replay, const std::filesystem::path& dataDir, std::string& error);

// Empty when this game can play the replay exactly; otherwise one line saying what differs.
std::string ReplaySourceMismatch(const ReplayHeader& header, const std::string& version, const std::string& dataDigest);

}  // namespace korvane
