#pragma once
// The game's command line; kept stable because scripts and checks use it.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/time.h"  // kMaxFrameSeconds, a replay frame's bound

namespace korvane {

struct CommandLine {
  bool headless = false;
  long long frames = -1;   // -1: not given
  double seconds = -1;     // -1: not given
  std::optional<unsigned long long> seed;
  std::optional<int> frameRate;  // frames a second; headless runs use 60 when not given
  bool bot = false;
  bool openShop = false;  // --open-shop: the first scene opens on the skin page
  std::string dataDir;
  int width = 540;
  int height = 960;
  std::string screenshot;
  // --check-layers: at the end, whether every interface text reads without the field behind it
  // (one line; the run fails when the field shows through).
  bool checkLayers = false;
  std::string report;
  std::string audioOut;  // the headless run's mix, as a WAV file
  // Replays and tuning variants.
  std::string record;              // --record FILE
  std::string replay;              // --replay FILE
  std::optional<double> speed;     // --speed X: a replay's pace against real time
  bool force = false;              // play a replay of other data or another version
  std::vector<std::string> tuningOverrides;  // --set Record.field=value, in order
  // Rewarded videos: scripted ("complete", "skip" or "unavailable") or the house video
  // ("house", also headless, for pictures of it). Empty: the house video in a window, none
  // headless.
  std::string ads;
  // --back-at N: the back key is pressed after frame N (counted from 1), as Escape would be;
  // scripted input for pictures of the pause and the quit question. Any number, in any order.
  std::vector<long long> backAtFrames;
  // --lang CODE (en, fr, it, de, es): the texts' language, as a name ("German"), instead of the
  // system's. Empty: the system's.
  std::string language;
  // The leaderboard: "local" or a korvane-leaderboard address (http://HOST:PORT); empty: the
  // player's preference, the local one without it.
  std::string leaderboard;
  // A page open from the start, for pictures and checks: "options" or "leaderboard".
  std::string page;
  // The name typed into the sign-in page when it opens (headless sign-in).
  std::string playerName;
  // --daily: the game starts in today's (UTC) challenge; --daily-date YYYY-MM-DD in that day's.
  bool daily = false;
  std::string dailyDate;  // empty: today
  bool help = false;
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty on success; one line otherwise
};

// The ranges the command line takes, which a replay's header and frames are held to as well.
inline constexpr int kMaxFrameRate = 1000;
inline constexpr int kMinScreenSide = 16, kMaxScreenSide = 16384;
inline constexpr bool IsScreenSide(long long v) { return v >= kMinScreenSide && v <= kMaxScreenSide; }

// "Record.field=value": a record and a field (dotted for a nested one), then any value.
bool IsTuningOverride(const std::string& text);

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// The arguments of the game started afresh into today's challenge from the menu: this game's,
// without what a challenge brings itself or has no use for (a seed, another day, a page to open,
// scripted keys, a time limit), and with --daily.
std::vector<std::string> DailyRelaunchArgs(const std::vector<std::string>& args);
const char* Usage();

}  // namespace korvane
