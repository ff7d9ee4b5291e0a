#pragma once
// What korvane-lab writes: runs.csv (one row per run) and report.html, self-contained, with
// its plots drawn as SVG here (no script, no library, no network: it opens anywhere, also
// attached to a mail).
#include <filesystem>
#include <string>
#include <vector>

#include "lab_options.h"
#include "lab_results.h"

namespace korvane::lab {

struct ScalingFigure {
  int jobs = 0;
  int runs = 0;
  double runSeconds = 0;  // game time of each run
  double wallSeconds = 0;
  double runsPerMinute() const { return wallSeconds > 0 ? runs * 60.0 / wallSeconds : 0; }
};

struct LabSummary {
  LabOptions options;
  std::vector<Variant> variants;
  std::vector<RunOutcome> runs;  // in seed order within each variant
  std::vector<ScalingFigure> scaling;
  double wallSeconds = 0;
  int jobs = 0;
};

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
std::string MakeCsv(const LabSummary& lab);
std::string MakeHtml(const LabSummary& lab);
// The console's line for one variant: its runs, median score and first-run length with quartiles.
std::string VariantLine(const LabSummary& lab, size_t variant);

}  // namespace korvane::lab
