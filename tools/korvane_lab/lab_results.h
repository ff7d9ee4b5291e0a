#pragma once
// One run's outcome as the lab reads it from the game's report, and the spread of a figure
// over runs.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane::lab {

struct Death {
  double runSeconds = 0;
  int blockValue = -1;  // -1: no block to blame
  int snakeLength = -1;
  int score = 0;
};

// The bot starts again after a game over; the lab looks at the first run, as a new player's.
struct RunOutcome {
  unsigned long long seed = 0;
  size_t variant = 0;
  int score = 0;                 // of the first run
  double firstRunSeconds = 0;    // how long the first run lasted; the whole time when it lived
  bool survived = false;         // the first run was still going at the end
  std::vector<Death> deaths;     // every run that ended, in order
  long long ballsCollected = 0;  // over the whole process, every run
  long long blocksBroken = 0;
  long long fireBallsFired = 0;
  std::optional<long long> revives;  // when the game reports it
  int runs = 0;
  std::vector<int> firstRunLength;  // the snake's balls each second of the first run
  double wallSeconds = 0;           // the run's own time: a slow run stands out
  int ballsInPlay = 0;              // balls out of their pool at the end, snake and fire balls
};

// The outcome of a report of a run of `seconds`; nothing (with a reason) when fields are missing.
std::optional<RunOutcome> ReadOutcome(const nlohmann::json& report, double seconds, std::string& error);

struct Spread {
  double median = 0, q1 = 0, q3 = 0;  // quartiles by linear interpolation
  double min = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values);

// The fraction of first runs still alive after t seconds, for t = 0, 1, ... seconds.
std::vector<double> SurvivalCurve(const std::vector<const RunOutcome*>& runs, double seconds);

}  // namespace korvane::lab
