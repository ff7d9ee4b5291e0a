#pragma once
// The replay file: what a run needs to be played again exactly. It starts with "KREC" and a
// format byte, then records, each [type u8][length u32][payload][CRC-32 u32 of all before it],
// little-endian:
//   'H' header, first and once: JSON {version, data_digest, seed, frame_rate, width, height,
//       checkpoint_frames, overrides, ads[, challenge]}
//   'P' a file of the player's data directory as the run found it (the profile, the
//       preferences): [name length u32][relative name][bytes], before the first frame
//   'F' one frame: its time and the pointer as the frame's snapshot and each of its fixed steps
//       saw it; only what changed since the frame or step before is written
//   'C' a checkpoint: the state hash after a frame, every checkpoint_frames frames
//   'E' the end: the number of frames and the run's state hash
// Records are written as the run goes and flushed with each frame, so a killed run leaves a file
// that plays up to its last complete frame.
//
// A replay is outside input (a bug report, a challenge sent over the network): only a regular
// file is read, opened without blocking, of at most kMaxReplayBytes; every field is held to the
// ranges the command line takes (command_line.h), and a profile file's name is a plain relative
// name inside the data directory. A minute of play records about 80 KB at 60 frames a second
// (1.4 MB at 1000), at most 35 bytes a frame plus 10 a physics step, so the cap holds over three
// hours at 60 frames a second; the recorder stops at it (docs/runner.md).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace korvane {

inline constexpr uint8_t kReplayFormat = 1;
inline constexpr size_t kMaxReplayBytes = size_t{16} << 20;
// A frame runs at most maximumDeltaTime (a third of a second) of physics steps of 0.02 s.
inline constexpr uint32_t kMaxStepsPerFrame = 64;

struct ReplayHeader {
  std::string version;     // the game's version that recorded it
  std::string dataDigest;  // of data/, see DataDigest
  uint64_t seed = 0;
  int frameRate = 0;  // the headless frame rate; 0 for a window, whose frame times vary
  int width = 540;
  int height = 960;
  int checkpointFrames = 60;
  std::vector<std::string> overrides;  // --set Record.field=value, in order
  std::string ads = "unavailable";     // the rewarded videos: scripted outcome or "house"
  std::string challenge;               // the daily challenge's day, YYYY-MM-DD; empty for a normal run
};

struct ReplayFrame {
  float deltaSeconds = 0;
  int width = 0, height = 0;  // the screen in this frame
  PointerSample pointer;      // the frame's snapshot
  size_t firstStep = 0;       // into Replay::steps
  size_t stepCount = 0;
};

struct ReplayCheckpoint {
  long long frame = 0;  // 0-based: the hash after this frame
  uint64_t hash = 0;
};

struct ProfileFile {
  // Relative to the data directory, '/'-separated, at most one folder deep; each part a plain
  // name (no dot name, no backslash, no control character).
  std::string name;
  std::string bytes;
};

struct Replay {
  ReplayHeader header;
  std::vector<ProfileFile> profile;
  std::vector<ReplayFrame> frames;
  std::vector<PointerSample> steps;
  std::vector<ReplayCheckpoint> checkpoints;
  std::optional<uint64_t> endHash;  // none when the recording stopped before its end
  std::string cutShort;             // why the file ends early; empty when it has its end
};

struct ReplayRead {
  std::optional<Replay> replay;
  std::string error;  // one line when there is no replay
  bool tooLarge = false;  // refused for its size alone
};

// Reads and checks a whole file. A damaged record (bad checksum, unknown type, an impossible
// length) is an error; a file that stops early gives the frames before the cut.
ReplayRead ReadReplay(const std::filesystem::path& file);
// The same checks for a replay already in memory (one downloaded); `name` is how errors call it.
ReplayRead ReadReplayBytes(std::string_view bytes, const std::string& name);
// "the replay NAME holds more than the 16 MiB a replay may hold".
std::string ReplayTooLarge(const std::string& name);

// A name a replay may write into a fresh data directory: a file, or a file in one folder, each
// part a plain name. No "..", no absolute path, and no dot name either: ".lock" is the
// directory's lock, and a hidden name is nothing a run reads.
bool IsPlainProfileName(const std::string& name);

// Appends one record, [type][length][payload][CRC-32], to `out`: what the writer writes, and
// what tests and the fuzzer's seeds build files of their own from.
void AppendReplayRecord(std::string& out, char type, std::string_view payload);

class ReplayWriter {
 public:
  ReplayWriter() = default;
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // Creates (or replaces) the file and writes the header; false with a reason otherwise.
  bool Open(const std::filesystem::path& file, const ReplayHeader& header, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // Before the first frame.
  void WriteProfileFile(const ProfileFile& file);
  // The frame with its steps' samples; flushed, so that the file is whole after each frame.
  void WriteFrame(float deltaSeconds, int width, int height, PointerSample pointer,
                  const std::vector<PointerSample>& steps);
  void WriteCheckpoint(long long frame, uint64_t hash);
  void WriteEnd(long long frames, uint64_t hash);  // and closes the file
  // False once a write failed (a full disk) or the file reached kMaxReplayBytes (`full`): the
  // replay then ends at the last good frame.
  bool ok() const { return ok_; }
  bool full() const { return full_; }

 private:
  void Record(char type);

  std::FILE* file_ = nullptr;
  std::string payload_;  // kept between records: a frame allocates nothing in steady play
  std::string bytes_;
  size_t written_ = 0;
  bool ok_ = true;
  bool full_ = false;
  // What the reader will take as "unchanged".
  float lastDelta_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  PointerSample lastPointer_, lastStep_;
};

// SHA-256 (hex) over the regular files under `dir`, sorted by their relative names: each file's
// name, a NUL, its length, a NUL, its bytes. Another data file, a renamed one or one more all
// give another digest. Empty when the folder cannot be read.
std::string DataDigest(const std::filesystem::path& dir);

}  // namespace korvane
