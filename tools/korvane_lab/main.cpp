// korvane-lab: the autoplayer over many seeds and tuning variants, in parallel processes, with
// a CSV of every run and an HTML report of the spread.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "lab_options.h"
#include "lab_report.h"
#include "lab_results.h"
#include "lab_runs.h"

namespace {

using namespace korvane::lab;
namespace fs = std::filesystem;

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvane-lab: %s\n", message.c_str());
  return 2;
}

// The game built beside the lab: build/korvane for build/tools/korvane-lab.
fs::path DefaultGame() {
  // For /x/build/tools/korvane-lab the candidates are /x/build/korvane, then
  // /x/build/tools/korvane. The bare name left as a fallback is a path relative to the working
  // directory; PATH is not searched.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "korvane";
  for (const fs::path& candidate : {self.parent_path().parent_path() / "korvane", self.parent_path() / "korvane"})
    if (fs::is_regular_file(candidate, ec)) return candidate;
  return "korvane";
}

// Gives the last line that starts with "korvane:", or the first non-empty line when there is none.
// A log that is empty or cannot be opened gives an empty string.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  // The game's own error is its "korvane: ..." line; engine log lines come before it.
  while (std::getline(in, line))
    if (line.rfind("korvane:", 0) == 0 || last.empty()) last = line;
  return last;
}

// Three lists in step: index i means the same run in each. RunChildren hands that index back, and
// RunBatch uses it to find the seed, the variant and the report.
struct Batch {
  std::vector<ChildRun> children;
  std::vector<std::pair<unsigned long long, size_t>> what;  // seed, variant
  std::vector<fs::path> reports;
};

// Lists the runs variant by variant, with the same seeds for each, so that variants differ by
// their overrides and not by their seeds. With firstSeed 1, three seeds and two variants, index 4
// is variant 1, seed 2.
Batch MakeBatch(const LabOptions& o, const std::vector<Variant>& variants, const fs::path& dir, int seeds,
                const std::string& prefix) {
  Batch b;
  for (size_t v = 0; v < variants.size(); ++v)
    for (int i = 0; i < seeds; ++i) {
      const unsigned long long seed = o.firstSeed + static_cast<unsigned long long>(i);
      // Names the run's report and log. The prefix keeps the scaling batches from writing over
      // each other's files or the main batch's, as in "scaling-j2-v0-seed7".
      const std::string stem = prefix + "v" + std::to_string(v) + "-seed" + std::to_string(seed);
      ChildRun c;
      c.args = {"--headless", "--bot", "--seed", std::to_string(seed), "--seconds", std::to_string(o.seconds),
                "--report", (dir / (stem + ".json")).string()};
      for (const std::string& s : variants[v].overrides) {
        c.args.push_back("--set");
        c.args.push_back(s);
      }
      c.log = dir / (stem + ".log");
      b.children.push_back(std::move(c));
      b.what.push_back({seed, v});
      b.reports.push_back(dir / (stem + ".json"));
    }
  return b;
}

// Runs a batch; gives its wall time and the number of runs that failed (each told on stderr).
double RunBatch(const fs::path& game, const Batch& b, int jobs, std::vector<RunOutcome>* outcomes,
                const LabOptions& o, const std::vector<Variant>& variants, int& failed) {
  // The steady clock is not moved by changes to the system time, so the difference is real elapsed
  // time.
  const auto start = std::chrono::steady_clock::now();
  // The callback runs on this thread before RunChildren returns, so the captured references stay
  // valid and the counter and list need no lock. `failed` is added to, never reset, so one counter
  // can serve several batches.
  RunChildren(game, b.children, jobs, [&](size_t i, int status) {
    const auto [seed, variant] = b.what[i];
    const std::string who = "seed " + std::to_string(seed) + " (" + variants[variant].name + ")";
    // A failed run keeps its log on disk for a closer look; only an exit status of 0 gets as far
    // as the removal below.
    if (status != 0) {
      ++failed;
      std::fprintf(stderr, "korvane-lab: %s: %s: %s\n", who.c_str(),
                   status < 0 ? "could not start the game" : ("exit " + std::to_string(status)).c_str(),
                   FirstLine(b.children[i].log).c_str());
      return;
    }
    std::error_code ec;
    fs::remove(b.children[i].log, ec);
    // The scaling batches pass null: only their wall time counts, so their reports stay unread.
    if (!outcomes) return;
    std::ifstream in(b.reports[i]);
    // The false turns exceptions off: malformed JSON gives a discarded value instead of a throw
    // that would leave RunChildren while other children still run.
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    std::string error;
    std::optional<RunOutcome> outcome = ReadOutcome(report, o.seconds, error);
    if (!outcome) {
      ++failed;
      std::fprintf(stderr, "korvane-lab: %s: %s\n", who.c_str(), error.c_str());
      return;
    }
    outcome->seed = seed;
    outcome->variant = variant;
    outcomes->push_back(std::move(*outcome));
  });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Returns 0 when all went well, 1 when the report was written but some runs failed, and 2 through
// Fail when the options, the game, the output directory or the writing of the report stops the
// lab.
int Run(const std::vector<std::string>& args) {
  LabParse parsed = ParseLabOptions(args);
  if (!parsed.error.empty()) return Fail(parsed.error + " (korvane-lab --help lists the options)");
  LabOptions o = parsed.options;
  if (o.help) {
    std::fputs(LabUsage(), stdout);
    return 0;
  }
  // hardware_concurrency may give 0 when the count is unknown; that becomes 1.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int jobs = o.jobs > 0 ? o.jobs : cores;
  const fs::path game = o.game.empty() ? DefaultGame() : o.game;
  std::error_code ec;
  // Checked once up front, so a wrong path gives one message instead of a failure for each run.
  if (!fs::is_regular_file(game, ec) || ::access(game.c_str(), X_OK) != 0)
    return Fail("no game to run at '" + game.string() + "' (--game PATH)");
  const fs::path runsDir = o.out / "runs";
  // Makes o.out too, as the parent of "runs"; the CSV and the HTML go there later.
  fs::create_directories(runsDir, ec);
  if (ec) return Fail("cannot make '" + runsDir.string() + "': " + ec.message());

  LabSummary lab;
  lab.options = o;
  lab.variants = MakeVariants(o.sweeps);
  lab.jobs = jobs;
  int failed = 0;

  if (o.scaling) {
    // Many more runs than processes, so that the batch's time is not just its slowest run.
    LabOptions s = o;
    s.seconds = o.scalingSeconds > 0 ? o.scalingSeconds : o.seconds;
    // The same number of runs for each process count, so the wall times compare directly: 8 cores
    // give 32 runs by default, on 1, 2 and then 8 processes.
    const int runs = o.scalingRuns > 0 ? o.scalingRuns : 4 * cores;
    const std::vector<Variant> base{lab.variants[0]};
    for (int j : {1, 2, cores}) {
      // Skips counts above the cores and repeats. One core turns {1, 2, 1} into just 1; two cores
      // turn {1, 2, 2} into 1 and 2.
      if (j > cores || (!lab.scaling.empty() && lab.scaling.back().jobs == j)) continue;
      const Batch b = MakeBatch(s, base, runsDir, runs, "scaling-j" + std::to_string(j) + "-");
      const double wall = RunBatch(game, b, j, nullptr, s, base, failed);
      lab.scaling.push_back({j, runs, s.seconds, wall});
      std::printf("korvane-lab: %d runs of %.0f s on %d process%s: %.1f s, %.0f runs a minute\n", runs, s.seconds, j,
                  j == 1 ? "" : "es", wall, lab.scaling.back().runsPerMinute());
      // Shows the line at once even when stdout is a pipe or file, where it would otherwise wait
      // in the buffer during the next long batch.
      std::fflush(stdout);
    }
  }

  const Batch b = MakeBatch(o, lab.variants, runsDir, o.seeds, "");
  std::printf("korvane-lab: %zu runs (%zu variant%s × %d seeds × %.0f s) on %d processes\n", b.children.size(),
              lab.variants.size(), lab.variants.size() == 1 ? "" : "s", o.seeds, o.seconds, jobs);
  std::fflush(stdout);
  lab.wallSeconds = RunBatch(game, b, jobs, &lab.runs, o, lab.variants, failed);
  // Outcomes arrive in the order the runs finished, which changes with the machine's load. Sorting
  // by variant and seed makes the order of the rows repeatable.
  std::sort(lab.runs.begin(), lab.runs.end(), [](const RunOutcome& x, const RunOutcome& y) {
    return x.variant != y.variant ? x.variant < y.variant : x.seed < y.seed;
  });

  for (size_t v = 0; v < lab.variants.size(); ++v) std::printf("korvane-lab: %s\n", VariantLine(lab, v).c_str());
  const fs::path csv = o.out / "runs.csv", html = o.out / "report.html";
  if (!WriteText(csv, MakeCsv(lab)) || !WriteText(html, MakeHtml(lab)))
    return Fail("cannot write the report in '" + o.out.string() + "'");
  // Counts only the runs that gave an outcome: 120 of them in 30 s are 240 a minute.
  std::printf("korvane-lab: %zu runs in %.1f s (%.0f runs a minute); wrote %s and %s\n", lab.runs.size(),
              lab.wallSeconds, lab.wallSeconds > 0 ? static_cast<double>(lab.runs.size()) * 60 / lab.wallSeconds : 0,
              csv.string().c_str(), html.string().c_str());
  // Tested last, so the report of the good runs is written even when others failed. Failures in
  // the scaling batches count here too.
  if (failed) {
    std::fprintf(stderr, "korvane-lab: %d run%s failed\n", failed, failed == 1 ? "" : "s");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    // Without this catch an exception would end the process through std::terminate, with no exit
    // code of the lab's own.
    std::fprintf(stderr, "korvane-lab: %s\n", e.what());
    return 1;
  }
}
