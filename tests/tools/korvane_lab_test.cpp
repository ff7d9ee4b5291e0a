// korvane-lab's own logic: the variants it makes of the --set values, how it reads a run's
// report and the spread it gives of the runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lab_options.h"
#include "lab_report.h"
#include "lab_results.h"
#include "svg_plot.h"

namespace korvane::lab {
namespace {

TEST(LabOptions, SetValuesSplitAtTopLevelCommasAndVariantsAreEveryCombinationAfterTheBase) {
  // A comma inside brackets or quotes belongs to the value, so a list or a quoted string stays
  // whole, quotes included.
  EXPECT_EQ(SplitValues("20,40"), (std::vector<std::string>{"20", "40"}));
  EXPECT_EQ(SplitValues("[2, 2],[3, 3]"), (std::vector<std::string>{"[2, 2]", "[3, 3]"}));
  EXPECT_EQ(SplitValues("\"a,b\",c"), (std::vector<std::string>{"\"a,b\"", "c"}));

  LabParse p = ParseLabOptions({"--seeds", "64", "--seconds", "60", "--jobs", "8", "--out", "lab/", "--set",
                                "SpawnManager.maxBlockValue=20,40", "--set", "SpawnManager.minBlockValue=1,2,3"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.seeds, 64);
  EXPECT_EQ(p.options.jobs, 8);
  const std::vector<Variant> v = MakeVariants(p.options.sweeps);
  // The base comes first without overrides, then two values times three give six combinations,
  // seven variants in all. Each combination sets both fields, and its name is its overrides joined
  // by a space.
  ASSERT_EQ(v.size(), 1u + 2 * 3);
  EXPECT_EQ(v[0].name, "base");
  EXPECT_TRUE(v[0].overrides.empty());
  EXPECT_EQ(v[1].overrides,
            (std::vector<std::string>{"SpawnManager.maxBlockValue=20", "SpawnManager.minBlockValue=1"}));
  EXPECT_EQ(v[6].name, "SpawnManager.maxBlockValue=40 SpawnManager.minBlockValue=3");
}

TEST(LabOptions, BadOptionsGetOneLine) {
  // Each message repeats the argument as it was typed. The less obvious refusals are nan, which
  // number parsers commonly accept, an empty value between two commas, and an option that ends the
  // list without its value.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--seeds", "0"}, "--seeds needs a number of seeds of at least 1, got '0'"},
      {{"--jobs", "-2"}, "--jobs needs a number of processes from 1 to 1024, got '-2'"},
      {{"--seconds", "nan"}, "--seconds needs a number of seconds such as 120, got 'nan'"},
      {{"--set", "maxBlockValue=3"}, "--set needs Record.field=value[,value...], got 'maxBlockValue=3'"},
      {{"--set", "A.b=1,,2"}, "--set needs Record.field=value[,value...] without an empty value, got 'A.b=1,,2'"},
      {{"--out"}, "--out needs a value"},
      {{"--fast"}, "unknown option '--fast'"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(ParseLabOptions(args).error, error) << args[0];
}

// A report covering seven seconds and two runs: the snake's length drops to 0 after entry 3 and is
// 5 again in the last entry. The totals, such as the score of 77, belong to the end of the
// process.
nlohmann::json Report(nlohmann::json deaths) {
  return {{"death_causes", deaths}, {"balls_collected", 12}, {"blocks_broken", 30}, {"fire_balls_fired", 900},
          {"runs", 2},          {"score", 77},           {"length_per_second", {0, 5, 6, 7, 0, 0, 5}}};
}

TEST(LabResults, TheFirstRunIsTheOneMeasured) {
  std::string error;
  // Died at 3.5 s into the process, 3.4 s into its run, then played again.
  auto died = ReadOutcome(Report({{{"seconds", 3.5}, {"run_seconds", 3.4}, {"block_value", 40}, {"snake_length", 7},
                                   {"score", 55}}}),
                          6, error);
  ASSERT_TRUE(died) << error;
  EXPECT_FALSE(died->survived);
  EXPECT_EQ(died->score, 55);  // not the later run's 77
  // The time within the run counts, not the 3.5 s since the process began.
  EXPECT_DOUBLE_EQ(died->firstRunSeconds, 3.4);
  // Death at 3.5 s falls in entry 3, so the zeros and the second run's 5 are cut off.
  EXPECT_EQ(died->firstRunLength, (std::vector<int>{0, 5, 6, 7}));
  ASSERT_EQ(died->deaths.size(), 1u);
  EXPECT_EQ(died->deaths[0].blockValue, 40);
  EXPECT_FALSE(died->revives);

  auto lived = ReadOutcome(Report(nlohmann::json::array()), 6, error);
  ASSERT_TRUE(lived);
  EXPECT_TRUE(lived->survived);
  EXPECT_EQ(lived->score, 77);
  // Without a death, the run's length is the duration passed in.
  EXPECT_DOUBLE_EQ(lived->firstRunSeconds, 6);

  nlohmann::json broken = Report(nlohmann::json::array());
  // A missing count makes the whole reading fail, and the error names the field.
  broken.erase("balls_collected");
  EXPECT_FALSE(ReadOutcome(broken, 6, error));
  EXPECT_NE(error.find("balls_collected"), std::string::npos) << error;
}

TEST(LabResults, QuartilesInterpolateAndSurvivalCountsTheLivingAtEachSecond) {
  // The values come unsorted on purpose. A quartile sits at its fraction of the last index: with
  // four values q1 is at 0.25 × 3 = 0.75, which gives 1.75 between 1 and 2. No values give 0.
  const Spread s = SpreadOf({4, 1, 3, 2, 5});
  EXPECT_DOUBLE_EQ(s.median, 3);
  EXPECT_DOUBLE_EQ(s.q1, 2);
  EXPECT_DOUBLE_EQ(s.q3, 4);
  const Spread even = SpreadOf({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(even.median, 2.5);
  EXPECT_DOUBLE_EQ(even.q1, 1.75);
  EXPECT_DOUBLE_EQ(SpreadOf({}).median, 0);

  RunOutcome early, late, alive;
  early.firstRunSeconds = 0.5;
  late.firstRunSeconds = 2.5;
  alive.survived = true;
  alive.firstRunSeconds = 3;
  // Three seconds give four points, both ends included. The run that died at 0.5 counts only at 0,
  // the one that died at 2.5 counts up to 2, and the survivor still counts at 3, although its time
  // ends exactly there.
  const std::vector<double> curve = SurvivalCurve({&early, &late, &alive}, 3);
  ASSERT_EQ(curve.size(), 4u);
  EXPECT_DOUBLE_EQ(curve[0], 1);
  EXPECT_DOUBLE_EQ(curve[1], 2.0 / 3);
  EXPECT_DOUBLE_EQ(curve[2], 2.0 / 3);
  EXPECT_DOUBLE_EQ(curve[3], 1.0 / 3);
}

TEST(LabReport, CsvFieldsWithCommasOrQuotesAreQuotedAndTicksAreRound) {
  EXPECT_EQ(CsvField("base"), "base");
  EXPECT_EQ(CsvField("Spawner.cellSize=[2, 2]"), "\"Spawner.cellSize=[2, 2]\"");
  // Inside a quoted field each quote is doubled.
  EXPECT_EQ(CsvField("a\"b"), "\"a\"\"b\"");
  struct Case {
    double min, max;
    int count;
    std::vector<double> ticks;
  };
  // The count is a wish, not a promise: 120 / 5 = 24 becomes a step of 20 and gives seven ticks,
  // and 7000 / 5 = 1400 becomes 1000 and gives eight.
  const Case cases[] = {
      {0, 120, 5, {0, 20, 40, 60, 80, 100, 120}},
      {0, 1, 4, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0, 7000, 5, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}},
      {3, 3, 5, {3}},  // an empty range: one tick, no endless loop
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = NiceTicks(c.min, c.max, c.count);
    // Stops here on a different count, since the loop indexes both lists.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.max;
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.max;
  }
}

}  // namespace
}  // namespace korvane::lab
