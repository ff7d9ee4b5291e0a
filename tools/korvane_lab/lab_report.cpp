/*
 * Formats a finished LabSummary as CSV text, as an HTML page and as a console line per variant; it
 * returns strings and writes no file. Runs are grouped by their variant index, and the groups hold
 * pointers into the summary, which must stay unchanged while they are in use. The page is built in
 * one pass over the variants that fills a table and four rows of plots side by side, and these are
 * then joined under their headings.
 */
#include "lab_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "svg_plot.h"

namespace korvane::lab {
namespace {

// snprintf stops at the buffer's 64 bytes, so a longer number would be cut short instead of
// overrunning it.
std::string Fixed(double v, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
  return buffer;
}

// Variant names carry the --set values as typed, quotes included, so they are escaped before they
// go into the page. Working one character at a time keeps the ampersand of an inserted entity from
// being escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The pointers lead into lab.runs and become invalid if that vector is changed. The runs keep
// their order from the summary.
std::vector<const RunOutcome*> RunsOf(const LabSummary& lab, size_t variant) {
  std::vector<const RunOutcome*> out;
  for (const RunOutcome& r : lab.runs)
    if (r.variant == variant) out.push_back(&r);
  return out;
}

// The lab:: below is needed: inside this unnamed namespace the plain name finds this function
// first and hides the one that takes a vector of values.
Spread SpreadOf(const std::vector<const RunOutcome*>& runs, double RunOutcome::*field) {
  std::vector<double> v;
  for (const RunOutcome* r : runs) v.push_back(r->*field);
  return lab::SpreadOf(v);
}

// Separate from the function above because the score is not a double, and a pointer to a double
// member cannot name it.
Spread ScoreSpread(const std::vector<const RunOutcome*>& runs) {
  std::vector<double> v;
  for (const RunOutcome* r : runs) v.push_back(r->score);
  return lab::SpreadOf(v);
}

const char* kColours[] = {"#3b6fb6", "#c8553d", "#2a9d61", "#8e5ab5", "#d19a1d", "#46a0a8"};

// The colours start over after the last one, so variants 0 and 6 share a colour.
std::string Colour(size_t variant) { return kColours[variant % std::size(kColours)]; }

}  // namespace

// Sweeps over lists make the quoting necessary: a name such as A.x=[1,2] holds a comma and would
// otherwise spill into the next column. A quote inside the text is doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string MakeCsv(const LabSummary& lab) {
  std::ostringstream out;
  // The names here and the values written in the loop must stay in the same order, since nothing
  // else ties them together.
  out << "seed,variant,score,first_run_seconds,survived,deaths,first_death_block_value,first_death_snake_length,"
         "death_causes,balls_collected,blocks_broken,fire_balls_fired,revives,runs,wall_seconds,balls_in_play\n";
  for (const RunOutcome& r : lab.runs) {
    // All deaths of a run share one field, as value/length pairs joined by semicolons:
    // "12/8;30/25" is two deaths. It holds no comma, so it needs no quoting.
    std::string causes;
    for (const Death& d : r.deaths)
      causes += (causes.empty() ? "" : ";") + std::to_string(d.blockValue) + "/" + std::to_string(d.snakeLength);
    // Cells stay blank, not 0, where there is nothing to tell: the first-death columns of a run
    // without deaths, and revives when the report did not give them.
    out << r.seed << ',' << CsvField(lab.variants[r.variant].name) << ',' << r.score << ','
        << Fixed(r.firstRunSeconds, 2) << ',' << (r.survived ? 1 : 0) << ',' << r.deaths.size() << ','
        << (r.deaths.empty() ? "" : std::to_string(r.deaths[0].blockValue)) << ','
        << (r.deaths.empty() ? "" : std::to_string(r.deaths[0].snakeLength)) << ',' << causes << ','
        << r.ballsCollected << ',' << r.blocksBroken << ',' << r.fireBallsFired << ','
        << (r.revives ? std::to_string(*r.revives) : "") << ',' << r.runs << ',' << Fixed(r.wallSeconds, 2) << ','
        << r.ballsInPlay << '\n';
  }
  return out.str();
}

std::string VariantLine(const LabSummary& lab, size_t variant) {
  const auto runs = RunsOf(lab, variant);
  const Spread score = ScoreSpread(runs);
  // A run that survived counts here with the full length of the lab, so when more than half of the
  // runs survive the median is simply that length.
  const Spread length = SpreadOf(runs, &RunOutcome::firstRunSeconds);
  size_t survived = 0;
  for (const RunOutcome* r : runs) survived += r->survived ? 1 : 0;
  return lab.variants[variant].name + ": " + std::to_string(runs.size()) + " runs, score median " +
         Fixed(score.median, 0) + " (quartiles " + Fixed(score.q1, 0) + " to " + Fixed(score.q3, 0) +
         "), first run median " + Fixed(length.median, 1) + " s (quartiles " + Fixed(length.q1, 1) + " to " +
         Fixed(length.q3, 1) + " s), " + std::to_string(survived) + " lived the whole " +
         Fixed(lab.options.seconds, 0) + " s";
}

std::string MakeHtml(const LabSummary& lab) {
  const double seconds = lab.options.seconds;
  // One scale for every variant's panel, so that they compare at a glance.
  double maxScore = 1, maxLength = 1, maxValue = 1, maxDeathLength = 1;
  // The maxima start at 1, so that without runs, or with scores of 0 alone, the axes still have a
  // width and the division by maxScore below stays defined.
  for (const RunOutcome& r : lab.runs) {
    maxScore = std::max(maxScore, static_cast<double>(r.score));
    for (int l : r.firstRunLength) maxLength = std::max(maxLength, static_cast<double>(l));
    for (const Death& d : r.deaths) {
      maxValue = std::max(maxValue, static_cast<double>(d.blockValue));
      maxDeathLength = std::max(maxDeathLength, static_cast<double>(d.snakeLength));
    }
  }
  std::ostringstream rows[4];
  std::ostringstream table;
  for (size_t v = 0; v < lab.variants.size(); ++v) {
    const auto runs = RunsOf(lab, v);
    const std::string colour = Colour(v);
    const std::string name = Escape(lab.variants[v].name);

    // The first runs' scores, in 20 bins.
    constexpr int kBins = 20;
    std::vector<double> bins(kBins, 0);
    // With a maximum of 400 a score of 100 falls in bin 5. The maximum itself gives 20, one past
    // the end, and is moved into bin 19. Each run adds 1 / runs, so the bars add up to 1 for every
    // variant that has runs.
    for (const RunOutcome* r : runs)
      bins[std::min(kBins - 1, static_cast<int>(r->score / maxScore * kBins))] += 1.0 / static_cast<double>(runs.size());
    // The top of the axis is a tenth above the highest bar; the tiny addition keeps the range from
    // being empty when all bins are 0.
    SvgPlot scores(name, "score of the first run", "share of runs", {0, maxScore}, {0, *std::max_element(bins.begin(), bins.end()) * 1.1 + 1e-9});
    scores.Bars(bins, colour);
    rows[0] << scores.Svg();

    SvgPlot survival(name, "seconds", "first runs still alive", {0, seconds}, {0, 1});
    const std::vector<double> curve = SurvivalCurve(runs, seconds);
    std::vector<std::pair<double, double>> points;
    // The curve has one entry per whole second from 0, so its index is the time.
    for (size_t t = 0; t < curve.size(); ++t) points.push_back({static_cast<double>(t), curve[t]});
    survival.Steps(points, colour);
    rows[1] << survival.Svg();

    // The snake's length over the runs still in their first run at each second.
    SvgPlot length(name, "seconds", "snake's balls (median, quartiles)", {0, seconds}, {0, maxLength});
    std::vector<std::pair<double, double>> median, low, high;
    // The loop has no fixed end: it stops at the first second for which no run has a length.
    // Seconds 0 to 2 are exempt and merely skipped, so a snake that has no balls yet at the start
    // does not end the plot.
    for (size_t t = 0;; ++t) {
      std::vector<double> at;
      for (const RunOutcome* r : runs)
        if (t < r->firstRunLength.size() && r->firstRunLength[t] > 0) at.push_back(r->firstRunLength[t]);
      if (at.empty() && t > 2) break;
      if (at.empty()) continue;
      // The spread covers only the runs that reach this second, so later points rest on fewer runs
      // and on those that lasted longest.
      const Spread s = SpreadOf(at);
      median.push_back({static_cast<double>(t), s.median});
      low.push_back({static_cast<double>(t), s.q1});
      high.push_back({static_cast<double>(t), s.q3});
    }
    length.Band(low, high, colour);
    length.Line(median, colour);
    rows[2] << length.Svg();

    // Each death: the block's value against the snake's length when it met the block.
    SvgPlot deaths(name, "snake's balls when it met the block", "block's value", {0, maxDeathLength * 1.05}, {0, maxValue * 1.05});
    // Both ends use the length's maximum for x and y, which makes this the line where value equals
    // length. A dot above it is a block worth more than the snake had balls.
    deaths.Line({{0, 0}, {maxDeathLength * 1.05, maxDeathLength * 1.05}}, "#999999");  // the snake just pays
    std::vector<std::pair<double, double>> dots;
    // Deaths with a negative block value are left out of the plot, and out of the table's medians
    // below, while the CSV keeps them as they are.
    for (const RunOutcome* r : runs)
      for (const Death& d : r->deaths)
        if (d.blockValue >= 0) dots.push_back({d.snakeLength, d.blockValue});
    deaths.Dots(dots, colour);
    rows[3] << deaths.Svg();

    const Spread score = ScoreSpread(runs);
    const Spread first = SpreadOf(runs, &RunOutcome::firstRunSeconds);
    // The value and length medians use the first death alone, while the plot above shows every
    // death of every run.
    std::vector<double> collected, values, lengths;
    for (const RunOutcome* r : runs) {
      collected.push_back(static_cast<double>(r->ballsCollected));
      if (!r->deaths.empty() && r->deaths[0].blockValue >= 0) {
        values.push_back(r->deaths[0].blockValue);
        lengths.push_back(r->deaths[0].snakeLength);
      }
    }
    // The share alive at the end is the curve's last entry as a percentage: 0.35 is written as
    // 35%. Without runs the curve is empty and 0% is written.
    table << "<tr><td style=\"color:" << colour << "\">" << name << "</td><td>" << runs.size() << "</td><td>"
          << Fixed(score.median, 0) << " (" << Fixed(score.q1, 0) << "–" << Fixed(score.q3, 0) << ")</td><td>"
          << Fixed(first.median, 1) << " (" << Fixed(first.q1, 1) << "–" << Fixed(first.q3, 1) << ")</td><td>"
          << Fixed(curve.empty() ? 0 : curve.back() * 100, 0) << "%</td><td>" << Fixed(SpreadOf(values).median, 0)
          << "</td><td>" << Fixed(SpreadOf(lengths).median, 0) << "</td><td>" << Fixed(SpreadOf(collected).median, 0)
          << "</td></tr>\n";
  }
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Korvane balance lab</title>\n"
          "<style>body{font:14px sans-serif;margin:24px;color:#222}h2{margin-top:28px}"
          ".row{display:flex;flex-wrap:wrap;gap:12px}table{border-collapse:collapse}"
          "td,th{border:1px solid #ccc;padding:4px 8px;text-align:right}td:first-child{text-align:left}</style>"
          "</head><body>\n<h1>Korvane balance lab</h1>\n<p>"
       << lab.options.seeds << " seeds from " << lab.options.firstSeed << " × " << Fixed(seconds, 0)
       << " s of the autoplayer per variant, " << lab.runs.size() << " runs in " << Fixed(lab.wallSeconds, 1)
       << " s on " << lab.jobs << " processes. The first run of each seed is the one measured; the autoplayer "
          "starts again after a game over.</p>\n<table><tr><th>variant</th><th>runs</th><th>score, median "
          "(quartiles)</th><th>first run, s</th><th>alive at the end</th><th>block value at the first death, "
          "median</th><th>snake's balls there, median</th><th>balls collected, median</th></tr>\n"
       << table.str() << "</table>\n";
  // The order must match the indices used for rows above: scores, survival, length, deaths.
  const char* titles[] = {"Score of the first run", "Survival of the first run",
                          "Snake length over the first run",
                          "Block value against the snake's length at each death (grey: value = length)"};
  for (int i = 0; i < 4; ++i) html << "<h2>" << titles[i] << "</h2>\n<div class=\"row\">" << rows[i].str() << "</div>\n";
  // The figures are there only when the scaling runs were made; otherwise the whole section is
  // left out.
  if (!lab.scaling.empty()) {
    html << "<h2>Runs per minute</h2>\n<table><tr><th>processes</th><th>runs</th><th>game s each</th><th>wall "
            "s</th><th>runs per minute</th></tr>\n";
    for (const ScalingFigure& s : lab.scaling)
      html << "<tr><td>" << s.jobs << "</td><td>" << s.runs << "</td><td>" << Fixed(s.runSeconds, 0) << "</td><td>"
           << Fixed(s.wallSeconds, 1) << "</td><td>" << Fixed(s.runsPerMinute(), 0) << "</td></tr>\n";
    html << "</table>\n";
  }
  html << "</body></html>\n";
  return html.str();
}

}  // namespace korvane::lab
