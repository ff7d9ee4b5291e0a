// The whole load path of the game: a save file and its preference on disk, Utilities::Load,
// the profile decoder and PlayerDataManager::LoadPlayerData, which saves what it ends up with.
// Whatever the input, that save must then load back unchanged, and a file the load could not
// use must survive, byte for byte, where it was moved aside.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_data_dir.h"
#include "fuzz_save_file.h"
#include "persistence/libcrypto.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"
#include "persistence/player_data_manager.h"
#include "persistence/utilities.h"
#include "platform/core/atomic_file.h"
#include "platform/core/prefs.h"

namespace {

using namespace korvane;

std::string TailId(std::string_view file) {
  size_t end = 0;
  return nrbf::ReadMessage(file, &end) ? Utilities::IntegrityId(file.substr(end)) : Utilities::IntegrityId("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path& dir = fuzz::DataDir();
  std::filesystem::remove_all(dir / "Save");
  Prefs::Reload();
  Prefs::DeleteAll();
  Engine::ResetStatics();

  auto input = static_cast<fuzz::SaveInput>(data[0] % static_cast<uint8_t>(fuzz::SaveInput::Count));
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string file = input == fuzz::SaveInput::InnerMessage
                         ? nrbf::WriteMessage(nrbf::StringMessage(Base64Encode(body)))
                         : body;
  if (!WriteFileAtomically(dir / "Save" / "PlayerData.slash", file)) std::abort();
  if (input == fuzz::SaveInput::FileWithOtherId) Prefs::SetString("PlayerDataMD5", "123456789");
  else if (input != fuzz::SaveInput::FileWithoutId) Prefs::SetString("PlayerDataMD5", TailId(file));

  // What the load will make of the file, found without moving anything.
  const std::string failure = PlayerDataManager::LoadStored(false).report.failure;
  PlayerDataManager::LoadPlayerData();
  if (!failure.empty() && failure != "no integrity id") {
    std::string kept;
    if (!ReadWholeFile(dir / "Save" / "PlayerData.slash.unreadable-1", kept) || kept != file) std::abort();
  }
  std::optional<nrbf::Message> saved = Utilities::Load("PlayerData");
  std::optional<KorvanePlayerData> back = saved ? KorvanePlayerData::FromMessage(*saved) : std::nullopt;
  // Compared as bytes, so that a NaN read from the input still counts as unchanged.
  if (!back || nrbf::WriteMessage(back->ToMessage()) != nrbf::WriteMessage(PlayerDataManager::playerData->ToMessage()))
    std::abort();
  return 0;
}
