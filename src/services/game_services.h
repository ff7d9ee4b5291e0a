#pragma once
// The process's game service: the local one unless the runner or the player's preference names
// a leaderboard server. It outlives scene loads (a sign-in survives a restart of the scene), and
// its answers are delivered at the start of every frame of the engine it is attached to.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "services/game_service.h"

namespace korvane {

class Engine;

namespace GameServices {

// The preference that names a leaderboard server; "local" or missing: the local leaderboard.
inline constexpr std::string_view kServerPreference = "LeaderboardServer";

// The service in use; made on first use from the preference, in the current data directory.
GameService& Current();
// Chooses the service: "local" or a server address ("http://HOST:PORT"). False, with the
// reason, for an address of another form; the service in use then stays.
bool Choose(std::string_view server, std::string* why = nullptr);
// Whether the service in use has a signed-in player; false, without making one, when none is
// in use yet (a frame can ask this every time).
bool SignedIn();
// Puts a service of the caller's in place (tests).
void Use(std::unique_ptr<GameService> service);
// Waits for the answers to every request made so far and delivers them (the end of a run), for
// at most kFinishPatience: a server that trickles its answer does not hold the game's exit.
// What is still out then is left behind with one line.
inline constexpr std::chrono::milliseconds kFinishPatience{1000};
void Finish();
// Drops the service, so the next Current() makes one afresh (the data directory changed).
void Reset();

// Polls the current service at the start of every frame.
void Attach(Engine& engine);

}  // namespace GameServices
}  // namespace korvane
