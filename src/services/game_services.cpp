/*
 * Holds the process's game service in a function-local static that the other functions reach
 * through Slot(). Current() fills an empty slot from the stored preference, while Choose() and
 * Use() replace what is there. The frame handler, SignedIn() and Finish() leave an empty slot
 * empty, so asking each frame does not create a service.
 */
#include "services/game_services.h"

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/services/http_client.h"
#include "services/local_game_service.h"
#include "services/network_game_service.h"

namespace korvane::GameServices {
namespace {

std::unique_ptr<GameService>& Slot() {
  static std::unique_ptr<GameService> service;
  // A test's fresh data directory gets a fresh service.
  static const bool registered = (Engine::RegisterStaticReset(&Reset), true);
  (void)registered;
  return service;
}

std::unique_ptr<GameService> Make(std::string_view server) {
  const std::filesystem::path& dir = AppInfo::PersistentDataPath();
  if (server.empty() || server == "local") return std::make_unique<LocalGameService>(dir / kLocalLeaderboardFile);
  return std::make_unique<NetworkGameService>(std::string(server), dir / kLeaderboardTokenFile);
}

}  // namespace

GameService& Current() {
  std::unique_ptr<GameService>& s = Slot();
  if (!s) {
    std::string server = Prefs::GetString(kServerPreference, "local");
    // A stored address that is no base URL falls back to the local board, because Current() has to
    // return some service.
    if (server != "local" && !Http::IsBaseUrl(server)) server = "local";
    s = Make(server);
  }
  return *s;
}

bool Choose(std::string_view server, std::string* why) {
  if (server != "local" && !Http::IsBaseUrl(server, why)) return false;
  // Make() finishes before the old service is destroyed, so the slot is not empty in between.
  Slot() = Make(server);
  return true;
}

bool SignedIn() { return Slot() && Slot()->IsSignedIn(); }

void Use(std::unique_ptr<GameService> service) { Slot() = std::move(service); }

void Finish() {
  if (Slot() && !Slot()->DrainFor(kFinishPatience))
    Log::Warning("the leaderboard service " + Slot()->Describe() + " has not answered yet; leaving its request behind");
}

void Reset() { Slot().reset(); }

void Attach(Engine& engine) {
  engine.AddPhaseHandler(FramePhase::BeginFrame, [] {
    if (Slot()) Slot()->Poll();
  });
}

}  // namespace korvane::GameServices
