// korvane-save profile DIR           the profile stored in data directory DIR, as JSON
// korvane-save nrbf [--base64] FILE  the records of an MS-NRBF message, as JSON
// korvane-save leaderboard DIR       the local leaderboard of data directory DIR, as JSON
//
// Exit 0 with JSON on standard output; 1 with one line saying why nothing loads; 2 for a bad
// command line.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/korvane_player_data.h"
#include "persistence/libcrypto.h"
#include "persistence/nrbf_reader.h"
#include "persistence/persistence_json.h"
#include "persistence/player_data_manager.h"
#include "persistence/save_slots.h"
#include "persistence/utilities.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/prefs.h"
#include "services/local_game_service.h"

namespace {

using namespace korvane;

constexpr const char* kUsage =
    "usage: korvane-save profile DIR | korvane-save nrbf [--base64] FILE | korvane-save leaderboard DIR";

int Fail(const std::string& line) {
  std::cout << line << "\n";
  return 1;
}

// Loads as the game does (the data directory's preferences, the "PlayerData" key, the last
// good copy), but only looks: a damaged file is reported, not moved aside.
int Profile(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return Fail("no save file");
  AppInfo::SetPersistentDataPath(dir);
  Prefs::Reload();
  if (!Prefs::UnreadableFileReason().empty())
    std::cerr << "note: the preferences file is unreadable: " << Prefs::UnreadableFileReason() << "\n";
  PlayerDataManager::StoredProfile stored = PlayerDataManager::LoadStored(false);
  if (!stored.profile) return Fail(stored.report.failure);
  if (stored.report.fromLastGoodCopy)
    std::cerr << "note: loaded the last good copy; the main file: " << stored.report.failure << "\n";
  std::cout << ProfileToJson(*stored.profile).dump(2) << "\n";
  return 0;
}

int Records(const std::filesystem::path& file, bool base64) {
  std::string bytes;
  // Regular files only: a FIFO would block the tool, a device feed it without end.
  FileRead read = ReadRegularFile(file, bytes, kMaxSaveFileBytes);
  if (read.status == ReadStatus::Missing) return Fail("cannot read " + file.string() + ": no such file");
  if (read.status != ReadStatus::Ok) return Fail("cannot read: " + read.error);
  if (base64) {
    while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.back()))) bytes.pop_back();
    std::optional<std::string> decoded = Base64Decode(bytes);
    if (!decoded) return Fail("not Base64 text");
    bytes = std::move(*decoded);
  }
  size_t end = 0;
  nrbf::ReadError error;
  std::optional<nrbf::Message> message = nrbf::ReadMessage(bytes, &end, &error);
  if (!message) return Fail("malformed at byte " + std::to_string(error.offset) + ": " + error.reason);
  nlohmann::ordered_json j = MessageToJson(*message);
  j["bytes"] = end;
  j["trailingBytes"] = bytes.size() - end;
  std::cout << j.dump(2) << "\n";
  return 0;
}

// Every finished run kept on this machine, best first per board, and the player's name.
int Leaderboard(const std::filesystem::path& dir) {
  std::string error;
  std::optional<LocalLeaderboardContents> contents = ReadLocalLeaderboard(dir / kLocalLeaderboardFile, error);
  if (!contents) return Fail(error);
  nlohmann::ordered_json j;
  j["player"] = contents->player ? nlohmann::ordered_json(*contents->player) : nlohmann::ordered_json();
  j["runs"] = nlohmann::ordered_json::array();
  for (const LocalRun& run : contents->runs) j["runs"].push_back({{"board", run.board}, {"name", run.name}, {"score", run.score}});
  std::cout << j.dump(2) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "profile") return Profile(args[1]);
    if (args.size() == 2 && args[0] == "leaderboard") return Leaderboard(args[1]);
    if (args.size() == 2 && args[0] == "nrbf" && args[1] != "--base64") return Records(args[1], false);
    if (args.size() == 3 && args[0] == "nrbf" && args[1] == "--base64") return Records(args[2], true);
  } catch (const std::exception& e) {
    return Fail(std::string("error: ") + e.what());
  }
  std::cerr << kUsage << "\n";
  return 2;
}
