#pragma once
// korvane-lab's command line and the tuning variants it names.
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::lab {

struct LabOptions {
  int seeds = 200;
  unsigned long long firstSeed = 1;
  double seconds = 120;
  int jobs = 0;  // 0: one per core
  // --set Record.field=v1,v2,...: each a field and its values.
  struct Sweep {
    std::string field;
    std::vector<std::string> values;
  };
  std::vector<Sweep> sweeps;
  std::filesystem::path out = "lab";
  std::filesystem::path game;  // empty: the korvane built beside the lab
  bool scaling = false;        // also time the runs on 1, 2 and every core
  int scalingRuns = 0;         // 0: four per core
  double scalingSeconds = 0;   // the length of those runs; 0: --seconds
  bool help = false;
};

struct LabParse {
  LabOptions options;
  std::string error;  // one line; empty on success
};

LabParse ParseLabOptions(const std::vector<std::string>& args);
const char* LabUsage();

// The values of one --set, split at the commas outside brackets and quotes ("[2, 2],[3, 3]" is
// two values).
std::vector<std::string> SplitValues(const std::string& text);

// One tuning to run: "base" (the data as it stands) or the game's --set options of one
// combination of the sweeps' values.
struct Variant {
  std::string name;
  std::vector<std::string> overrides;  // Record.field=value
};

// The data as it stands, then every combination of the sweeps' values.
std::vector<Variant> MakeVariants(const std::vector<LabOptions::Sweep>& sweeps);

}  // namespace korvane::lab
