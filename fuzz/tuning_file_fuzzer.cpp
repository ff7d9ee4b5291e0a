// The tuning files as the game reads them: the first byte picks which of data/'s files the
// rest of the bytes replace; the scene is then built from them through every record's real
// loader and played for a few frames. A file must either build a scene that plays, or stop
// with a TuningError: never crash, hang or allocate without bound.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "fuzz_data_dir.h"
#include "fuzz_scene.h"
#include "platform/core/atomic_file.h"

namespace {

using namespace korvane;

constexpr const char* kFiles[] = {"game_config.json", "session.json", "snake.json", "spawn.json", "audio.json"};
constexpr int kFrames = 3;

// libFuzzer's timeout alarm (-timeout) is installed without SA_RESTART, so a copy under way
// when it fires fails with EINTR: such a copy is made again.
void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (;;) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) return;
    if (error != std::errc::interrupted) throw std::filesystem::filesystem_error("cannot copy file", from, to, error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path tuningDir = fuzz::DataDir() / "data";
  std::filesystem::create_directories(tuningDir);
  const size_t picked = data[0] % std::size(kFiles);
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    const std::filesystem::path file = tuningDir / kFiles[i];
    if (i != picked) {
      CopyFile(DefaultDataDir() / kFiles[i], file);
    } else if (!WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1))) {
      std::abort();
    }
  }
  try {
    SceneTuning tuning = SceneTuning::Load(tuningDir);
    fuzz::PlayMainScene(tuning, kFrames, /*withBot=*/false);
  } catch (const TuningError&) {
    Engine::ResetStatics();
  }
  return 0;
}
