#include "app/replay.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/state_hash.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "services/local_game_service.h"
#include "services/network_game_service.h"

namespace korvane {
namespace {

// Half of the payload limit in ReadReplay (524288 against 1048576 bytes), which leaves room in the
// same record for the file's name.
constexpr uintmax_t kMaxProfileFile = 1 << 19;

// The files of the data directory a run reads: the profile and the preferences, not the lock,
// not replays, not the rendered clips (made again when missing), not a save's temporary file,
// not a name the reader would refuse. Not the leaderboard token either: it is the player's
// secret, and a replay goes into bug reports and to a challenge's board. Nor the local
// leaderboard (its journal files too): the names and scores of everyone who played on this
// machine are nothing a run reads, and nothing to send.
std::vector<ProfileFile> ProfileFiles(const std::filesystem::path& dir) {
  std::vector<ProfileFile> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    const std::string ext = p.extension().string();
    const std::string name = p.lexically_relative(dir).generic_string();
    if (!it->is_regular_file(ec) || ext == ".krec" || ext == ".tmp" || ext == ".cache" || name == kLeaderboardTokenFile ||
        name.starts_with(kLocalLeaderboardFile) ||
        !IsPlainProfileName(name) || it->file_size(ec) > kMaxProfileFile)
      continue;
    std::string bytes;
    if (ReadWholeFile(p, bytes)) out.push_back({name, std::move(bytes)});
  }
  std::sort(out.begin(), out.end(), [](const ProfileFile& a, const ProfileFile& b) { return a.name < b.name; });
  return out;
}

}  // namespace

ReplayRecorder::~ReplayRecorder() {
  // The hook holds `this`, so it must not outlive the recorder. After Finish there is nothing left
  // to unhook.
  if (recording()) Input::SetSnapshotHook({});
}

bool ReplayRecorder::Start(const std::filesystem::path& file, const ReplayHeader& header,
                           const std::filesystem::path& dataDir, std::string& error) {
  if (!writer_.Open(file, header, error)) return false;
  // Profile records must precede the first frame record, or ReadReplay rejects the file.
  for (ProfileFile& f : ProfileFiles(dataDir)) writer_.WriteProfileFile(f);
  checkpointFrames_ = header.checkpointFrames;
  steps_.reserve(64);
  Input::SetSnapshotHook([this](SnapshotKind kind, PointerSample& sample) {
    if (kind == SnapshotKind::Frame) {
      pointer_ = sample;
      // Steps gathered from here to EndFrame belong to this frame.
      steps_.clear();
    } else {
      steps_.push_back(sample);
    }
  });
  return true;
}

void ReplayRecorder::EndFrame(uint64_t hash) {
  if (!recording()) return;
  // A frame's size is the screen its pointer was sampled on (the autoplayer's is its own), so
  // that the replay converts the pointer as the run did. A step sampled on another screen (a
  // resize between a press and the step that saw it) is put on the frame's.
  int w = pointer_.screenWidth, h = pointer_.screenHeight;
  if (w <= 0 || h <= 0) {
    w = AppInfo::ScreenWidth();
    h = AppInfo::ScreenHeight();
  }
  for (PointerSample& s : steps_)
    if (s.screenWidth > 0 && s.screenHeight > 0 && (s.screenWidth != w || s.screenHeight != h))
      s.position = Input::OnScreen(s, w, h);
  writer_.WriteFrame(Time::unscaledDeltaTime(), w, h, pointer_, steps_);
  if ((frames_ + 1) % checkpointFrames_ == 0) writer_.WriteCheckpoint(frames_, hash);
  ++frames_;
}

bool ReplayRecorder::Finish(uint64_t hash) {
  if (!recording()) return true;
  Input::SetSnapshotHook({});
  writer_.WriteEnd(frames_, hash);
  return writer_.ok();
}

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {
  Input::SetSnapshotHook([this](SnapshotKind kind, PointerSample& sample) {
    if (done()) return;
    const ReplayFrame& f = replay_.frames[next_];
    if (kind == SnapshotKind::Frame) {
      sample = f.pointer;
    } else if (stepsSeen_ < f.stepCount) {
      sample = replay_.steps[f.firstStep + stepsSeen_++];
    } else {
      ++stepsSeen_;  // a step the recording did not have: EndFrame tells
      return;
    }
    // On the screen it was recorded on, whatever this one is.
    sample.screenWidth = f.width;
    sample.screenHeight = f.height;
  });
}

ReplayPlayer::~ReplayPlayer() { Input::SetSnapshotHook({}); }

float ReplayPlayer::BeginFrame() {
  if (done()) return 0;
  stepsSeen_ = 0;
  return replay_.frames[next_].deltaSeconds;
}

void ReplayPlayer::EndFrame(uint64_t hash) {
  if (done()) return;
  // Taken before next_ moves on; done() below is then true just after the last frame.
  const long long frame = static_cast<long long>(next_);
  const ReplayFrame& f = replay_.frames[next_++];
  if (stepsSeen_ != f.stepCount)
    Diverged(frame, "it ran " + std::to_string(stepsSeen_) + " physics steps, the recording " +
                        std::to_string(f.stepCount));
  const auto& checkpoints = replay_.checkpoints;
  while (nextCheckpoint_ < checkpoints.size() && checkpoints[nextCheckpoint_].frame < frame) ++nextCheckpoint_;
  // The index only moves forward. With checkpoints at 59 and 119, frame 60 passes the first and
  // the index waits at the second until frame 119.
  if (nextCheckpoint_ < checkpoints.size() && checkpoints[nextCheckpoint_].frame == frame &&
      checkpoints[nextCheckpoint_].hash != hash)
    Diverged(frame, "state hash " + StateHashText(hash) + ", recorded " + StateHashText(checkpoints[nextCheckpoint_].hash));
  if (done() && replay_.endHash && *replay_.endHash != hash)
    Diverged(frame, "state hash " + StateHashText(hash) + " at the end, recorded " + StateHashText(*replay_.endHash));
}

void ReplayPlayer::Diverged(long long frame, std::string what) {
  // Later differences tend to follow from the first, so only that one is kept.
  if (!divergence_) divergence_ = Divergence{frame, std::move(what)};
}

bool RestoreProfile(const Replay& replay, const std::filesystem::path& dataDir, std::string& error) {
  // Stops at the first failure; files already written stay.
  for (const ProfileFile& f : replay.profile)
    if (!WriteFileAtomically(dataDir / f.name, f.bytes, &error)) return false;
  return true;
}

std::string ReplaySourceMismatch(const ReplayHeader& header, const std::string& version, const std::string& dataDigest) {
  if (header.version != version)
    return "the replay was recorded by Korvane " + header.version + ", this is " + version;
  // The whole digests are compared; only the message shortens them to 12 characters.
  if (header.dataDigest != dataDigest)
    return "the replay was recorded with other data (digest " + header.dataDigest.substr(0, 12) + "…, this game's " +
           dataDigest.substr(0, 12) + "…)";
  return "";
}

}  // namespace korvane
