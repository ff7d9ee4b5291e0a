// A replay file as the game reads it from outside (a bug report, a challenge sent over the
// network): read and checked, its profile restored into the data directory, and its first
// frames played in the main scene at its screen size (up to 2048 pixels a side), frame times
// and pointer. Run under UBSan,
// so that no field a replay can carry reaches the game as a value it cannot take (a NaN frame
// time, a screen of 100,000 pixels); the tuning overrides are left out, since every input
// would build its tuning anew.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/command_line.h"
#include "app/replay.h"
#include "fuzz_data_dir.h"
#include "fuzz_scene.h"
#include "platform/core/atomic_file.h"

namespace {

using namespace korvane;

constexpr size_t kFrames = 20;
constexpr int kMaxPlayedSide = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SceneTuning* tuning = [] {
    fuzz::DataDir();
    return new SceneTuning(SceneTuning::Load(DefaultDataDir()));
  }();
  const std::filesystem::path dir = fuzz::DataDir();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry.path(), ec);
  const std::filesystem::path file = dir / "input.krec";
  if (!WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
  ReplayRead read = ReadReplay(file);
  if (!read.replay) return 0;
  // What the reader takes is within the command line's ranges.
  auto side = [](int v) { return v >= kMinScreenSide && v <= kMaxScreenSide; };
  const ReplayHeader& h = read.replay->header;
  if (!side(h.width) || !side(h.height)) std::abort();
  bool small = h.width <= kMaxPlayedSide && h.height <= kMaxPlayedSide;
  for (const ReplayFrame& f : read.replay->frames) {
    if (!(f.deltaSeconds > 0 && f.deltaSeconds <= kMaxFrameSeconds) || !side(f.width) || !side(f.height)) std::abort();
    small = small && f.width <= kMaxPlayedSide && f.height <= kMaxPlayedSide;
  }
  // A screen up to 16384 pixels is the command line's range too, but the art is drawn for the
  // screen, which takes seconds at that size: such a replay is read, not played.
  if (!small) return 0;
  std::string error;
  if (!RestoreProfile(*read.replay, dir, error)) return 0;
  fuzz::RunMainScene(*tuning, h.width, h.height, [&read](Engine& engine) {
    ReplayPlayer player(std::move(*read.replay));
    for (size_t i = 0; i < kFrames && !player.done(); ++i) {
      engine.Frame(player.BeginFrame());
      player.EndFrame(0);
    }
  });
  return 0;
}
