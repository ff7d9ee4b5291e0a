#pragma once
// The figures of a run, written by --report as one JSON object.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct PoolFigures {
  std::string name;  // the pool's class, e.g. "BallFactory"
  int size = 0;      // every copy made
  int inUse = 0;
};

struct StretchFigures {
  double meanFrameMs = 0;
  double maxFrameMs = 0;
};

// A run that ended: when, on what, with what score.
struct DeathFigures {
  double seconds = 0;    // since the start of the process, unscaled
  double runSeconds = 0; // since the run started (from the menu or a revive)
  int blockValue = -1;   // the block the snake died on, as it was when the snake met it; -1: none
  int snakeLength = -1;  // the snake's balls when it met that block
  int score = 0;
};

struct RunFigures {
  // The run itself, measured by the runner.
  long long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  double firstFrameMs = 0;  // from the process's start to the end of its first frame
  double maxFrameMs = 0;
  double meanFrameMs = 0;
  double allocsPerSteadyFrame = 0;  // frames that neither load a scene nor warm its pools
  double allocsPerSceneLoad = 0;    // a load's frame and its pools' warm-up, per load
  double maxSceneLoadMs = 0;        // the slowest of those frames
  double maxSceneReloadMs = 0;      // the slowest of those frames after the first load's
  long long sceneLoadFrames = 0;    // how many frames that is
  std::vector<StretchFigures> tenMinuteFrames;  // one per ten minutes of game time, the last partial
  unsigned long long stateHash = 0;             // see state_hash.h

  // The game at the end of the run, read from the scene.
  int state = 0;  // 0 menu, 1 playing, -1 game over
  std::string board = "main";  // the leaderboard its score goes to
  bool runOver = false;        // it ended on its game-over screen
  // A challenge run sent to a service: verified, refused or still pending; Unasked when no
  // verifier answered (none asked, the local service, or no answer at all).
  enum class Verified { Unasked, Yes, No, Pending };
  Verified verified = Verified::Unasked;
  int balls = 0;
  std::optional<double> headY;  // none without a head
  std::optional<double> cameraY;  // the main camera's height; none without a camera
  int sceneLoads = 0;           // loads of the scene "main", the first included
  int runs = 0;                 // runs started in this process
  int deaths = 0;               // runs that ended on the game-over screen
  int score = 0;
  long long fireBallsFired = 0;  // fire balls launched in this process
  long long blocksBroken = 0;    // blocks broken in this process
  int bestScore = 0;
  int money = 0;
  int revives = 0;          // revives in this process, by video and by life
  int shopBadgesShown = 0;  // game-over screens that announced a newly affordable skin
  int tutorialShown = 0;    // times the first-run tutorial appeared in this process
  int lives = 0;            // the profile's lives at the end
  int videosCompleted = 0;  // rewarded videos played to their end
  int videosSkipped = 0;    // rewarded videos closed early
  int skinsUnlocked = 0;    // skins of the shop unlocked in the profile, the plain one left out
  std::string skin = "plain";  // the name of the skin in use
  std::vector<PoolFigures> pools;
  long long noteOns = 0;        // synthesizer notes struck
  long long noteOnsAtCap = 0;   // of them, struck with every voice sounding
  long long keptNotesAtCap = 0;  // notes that must not be stolen (all but hits) struck at the cap
  long long hitsLeftOut = 0;     // hit notes left out or cut for want of voices
  std::vector<long long> breakNoteFrames;  // where in the mix each break note starts

  // For the balance lab (run_timeline.h).
  std::vector<DeathFigures> deathCauses;  // one per run that ended, in order
  long long ballsCollected = 0;           // balls the snake gained from pickups
  std::vector<int> lengthPerSecond;       // the snake's balls at each whole second; 0 outside a run
};

// Fills the game's part of the figures from the running scene.
void CollectGameFigures(RunFigures& figures);

nlohmann::json MakeReport(const RunFigures& figures);
// False (with a one-line reason) when the file cannot be written.
bool WriteReport(const std::string& path, const nlohmann::json& report, std::string& error);

}  // namespace korvane
