/*
 * Reads one game's JSON report into a RunOutcome and condenses many outcomes into quartiles and a
 * survival curve. Score, duration and length history cover only the run up to the first death,
 * while the ball, block and death records cover the whole session.
 */
#include "lab_results.h"

#include <algorithm>
#include <cmath>

namespace korvane::lab {

// at() throws on a missing field and get() on a wrong type; both end in the catch, which fills
// error and returns nothing. wall_seconds, pools and revives may be absent.
std::optional<RunOutcome> ReadOutcome(const nlohmann::json& report, double seconds, std::string& error) {
  RunOutcome o;
  try {
    for (const auto& d : report.at("death_causes"))
      o.deaths.push_back({d.at("run_seconds").get<double>(), d.at("block_value").get<int>(),
                          d.at("snake_length").get<int>(), d.at("score").get<int>()});
    o.ballsCollected = report.at("balls_collected").get<long long>();
    o.blocksBroken = report.at("blocks_broken").get<long long>();
    o.fireBallsFired = report.at("fire_balls_fired").get<long long>();
    o.runs = report.at("runs").get<int>();
    o.wallSeconds = report.value("wall_seconds", 0.0);
    if (report.contains("pools") && report["pools"].contains("BallFactory"))
      o.ballsInPlay = report["pools"]["BallFactory"].value("in_use", 0);
    if (report.contains("revives")) o.revives = report.at("revives").get<long long>();
    const auto length = report.at("length_per_second").get<std::vector<int>>();
    if (o.deaths.empty()) {
      o.survived = true;
      o.score = report.at("score").get<int>();
      o.firstRunSeconds = seconds;
      o.firstRunLength = length;
    } else {
      o.score = o.deaths[0].score;
      o.firstRunSeconds = o.deaths[0].runSeconds;
      // Up to the first death: after it the game-over screen and the next run follow.
      size_t end = std::min(length.size(), static_cast<size_t>(std::ceil(report.at("death_causes")[0].at("seconds").get<double>())));
      // A first death at 12.3 s keeps 13 entries, seconds 0 to 12, or fewer if the list is
      // shorter.
      o.firstRunLength.assign(length.begin(), length.begin() + static_cast<std::ptrdiff_t>(end));
    }
  } catch (const nlohmann::json::exception& e) {
    error = std::string("the report lacks a field: ") + e.what();
    return std::nullopt;
  }
  return o;
}

// Takes a copy because it sorts. An empty input returns the default Spread.
Spread SpreadOf(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  // Interpolates between neighbours: for 10, 20, 30, 40 the first quartile is at position 0.75,
  // giving 17.5, and the median at 1.5, giving 25. The last value has no right neighbour and is
  // returned as it is.
  auto at = [&](double q) {
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(pos);
    const double frac = pos - static_cast<double>(i);
    return i + 1 < v.size() ? v[i] + frac * (v[i + 1] - v[i]) : v[i];
  };
  s.median = at(0.5);
  s.q1 = at(0.25);
  s.q3 = at(0.75);
  s.min = v.front();
  s.max = v.back();
  return s;
}

std::vector<double> SurvivalCurve(const std::vector<const RunOutcome*>& runs, double seconds) {
  std::vector<double> curve;
  if (runs.empty()) return curve;
  // Both ends count, so 120 seconds give 121 points.
  for (int t = 0; t <= static_cast<int>(std::floor(seconds)); ++t) {
    size_t alive = 0;
    // A run that ended at 12.3 s is alive at 12 and not at 13; one that ended at exactly 12 no
    // longer counts at 12.
    for (const RunOutcome* r : runs) alive += (r->survived || r->firstRunSeconds > t) ? 1 : 0;
    curve.push_back(static_cast<double>(alive) / static_cast<double>(runs.size()));
  }
  return curve;
}

}  // namespace korvane::lab
