/*
 * Checks how JSON text becomes typed settings and which message bad input gives. Parse turns text
 * into a TuningFile, Record picks one named record, chained Read calls fill variables that already
 * hold their defaults, and Finish then rejects whatever was left unread. Failures arrive as
 * TuningError, with the place in the file spelled out as a path such as Gen.lines[1].typo.
 * Overrides are state shared by the whole class; the tests set them before Parse, and they then
 * pass through the same reads and checks.
 */
#include "foundation/tuning_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

// One member for each kind of value the tests read. The initial values are the defaults, and they
// lie inside the ranges Apply gives, since a default is checked against its range as well.
struct Fields {
  bool flag = false;
  int32_t count = 5;
  float speed = 0.6f;
  std::string label = "none";
  Vector3 start{1, 2, 3};
  Color tint = Color::White();
  std::vector<int> levels{9};
};

// The reads run in this order and the first bad field throws, so it decides which of several
// errors is reported. Finish has to come last: a field not read by then counts as unknown.
void Apply(TuningFile& file, Fields& f) {
  file.Record("Thing")
      .Read("flag", f.flag)
      .Read("count", f.count, Range{-10, 10})
      .Read("speed", f.speed, Range{0.f, 5.f})
      .Read("label", f.label)
      .Read("start", f.start, Range{-100.f, 100.f})
      .Read("tint", f.tint)
      .Read("levels", f.levels, Range{0, 99});
  file.Finish();
}

// The message of the error a file raises, or "" when it applies cleanly.
std::string ErrorOf(const std::string& json) {
  // Parsing and applying share one try block, so the cases need not know which of the two steps
  // raises an error.
  try {
    TuningFile file = TuningFile::Parse(json, "thing.json");
    Fields f;
    Apply(file, f);
  } catch (const TuningError& e) {
    return e.what();
  }
  return "";
}

// The file leaves out label and start, which must come through with the values Fields gave them.
TEST(TuningFileTest, PresentFieldsOverrideAndAbsentOnesKeepTheirDefaults) {
  TuningFile file = TuningFile::Parse(R"({
    // designers may comment
    "Thing": { "flag": true, "count": -3, "speed": 2, "tint": [0.5, 0.25, 0], "levels": [1, 2] }
  })", "thing.json");
  Fields f;
  Apply(file, f);
  EXPECT_TRUE(f.flag);
  EXPECT_EQ(f.count, -3);
  EXPECT_FLOAT_EQ(f.speed, 2.0f);  // a whole number is a number
  EXPECT_EQ(f.label, "none");
  EXPECT_EQ(f.start, Vector3(1, 2, 3));
  EXPECT_EQ(f.tint, Color(0.5f, 0.25f, 0, 1));  // alpha defaults to opaque
  EXPECT_EQ(f.levels, (std::vector<int>{1, 2}));
}

TEST(TuningFileTest, ErrorsNameTheFileTheFieldAndTheValue) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages are matched as substrings, so a case may give only the part it cares about.
  // 4294967296 is 2^32: cut to 32 bits it would become 0, which lies within -10 to 10, so the
  // check has to see the value before it is narrowed. In the last case, column 23 is the brace
  // right after the trailing comma.
  const Case cases[] = {
      {R"({"Thing": {"speed": "fast"}})", "thing.json: Thing.speed: expected a number from 0 to 5, got \"fast\""},
      {R"({"Thing": {"count": 2.5}})", "thing.json: Thing.count: expected a whole number"},
      {R"({"Thing": {"count": 4294967296}})", "got 4294967296"},
      {R"({"Thing": {"flag": 1}})", "Thing.flag: expected true or false, got 1"},
      {R"({"Thing": {"start": [1, 2]}})", "Thing.start: expected [x, y, z], each from -100 to 100, got [1,2]"},
      {R"({"Thing": {"tint": [2, 0, 0]}})", "Thing.tint: expected [r, g, b] or [r, g, b, a], each from 0 to 1"},
      {R"({"Thing": {"levels": [1, "x"]}})", "Thing.levels: expected a list, each item a whole number"},
      {R"({"Thing": {"spacnig": 0.7}})", "thing.json: Thing.spacnig: unknown field (value 0.7)"},
      {R"({"Thign": {}})", "thing.json: Thign: unknown record"},
      {R"({"Thing": 3})", "thing.json: Thing: expected a record"},
      {R"([1, 2])", "thing.json: expected an object of records"},
      {R"({"Thing": {"count": 1,}})", "thing.json: Thing: not valid JSON (parse error at line 1, column 23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_NE(ErrorOf(c.json).find(c.message), std::string::npos) << ErrorOf(c.json);
  }
}

TEST(TuningFileTest, FilesTheParserRefusesGiveOneShortLineNamingWhereTheyFail) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Neither text is ever closed. The brackets go far past the limit of 64 levels, and the size
  // check below makes sure that neither input is echoed whole into its message.
  const std::string deep = std::string(200000, '[');
  const std::string longText(100000, 'x');
  // Some inputs appear twice to check separate parts of one message. The last one expects 79 x
  // because the opening quote is counted too, making 80 characters before the ellipsis.
  const Case cases[] = {
      {R"({"Thing": {"speed": 1e400}})", "thing.json: Thing.speed: a value out of reach (number overflow parsing '1e400')"},
      {R"({"Thing": {"levels": [1, 2, -1e400]}})", "thing.json: Thing.levels[2]: a value out of reach"},
      {R"({"Thing": {"count": 1, "count": 2}})", "thing.json: Thing.count: given twice in one record"},
      {R"({"Thing": {}, "Thing": {}})", "thing.json: Thing: given twice in one record"},
      {R"({"Thing": {"levels": )" + deep, "thing.json: Thing.levels[0][0][0]"},
      {R"({"Thing": {"levels": )" + deep, ": nested deeper than 64 levels"},
      {R"({"Thing": {"label": ")" + longText, "thing.json: Thing.label: not valid JSON (parse error at line 1"},
      {R"({"Thing": {"label": ")" + longText, "last read: '\"" + std::string(79, 'x') + "\u2026'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string error = ErrorOf(c.json);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << error;
  }
}

TEST(TuningFileTest, QuotedValuesAndKeysAreCutShort) {
  const std::string longText(1000, 'y');
  // The label of 3 stands first in the text, yet flag is the one reported because Apply reads it
  // earlier. The cut value keeps its opening quote plus 79 characters.
  EXPECT_EQ(ErrorOf(R"({"Thing": {"label": 3, "flag": ")" + longText + "\"}}"),
            "thing.json: Thing.flag: expected true or false, got \"" + std::string(79, 'y') + "\u2026");
  // A key is shown without quotes, so all 80 characters kept are its own.
  EXPECT_EQ(ErrorOf(R"({"Thing": {")" + longText + "\": 1}}"),
            "thing.json: Thing." + std::string(80, 'y') + "\u2026: unknown field (value 1)");
}

TEST(TuningFileTest, ADefaultOutsideItsRangeIsRefusedToo) {
  // A default that escaped its range would play unchecked whenever the file leaves it out.
  TuningFile file = TuningFile::Parse(R"({"Thing": {}})", "thing.json");
  // Outside the range of 0 to 10 used below, and the record is empty, so this default is the only
  // value there is to check.
  int count = 50;
  try {
    file.Record("Thing").Read("count", count, Range{0, 10});
    // Without this line the test would pass when nothing is thrown at all.
    FAIL() << "the default was taken";
  } catch (const TuningError& e) {
    EXPECT_STREQ(e.what(), "thing.json: Thing.count: expected a whole number from 0 to 10 (the default), got 50");
  }
}

TEST(TuningFileTest, OnlyARegularFileIsRead) {
  // A directory and a device: both exist, so the message must be about the kind of file and not
  // about a missing one.
  for (const std::filesystem::path& path : {std::filesystem::temp_directory_path(), std::filesystem::path("/dev/null")}) {
    try {
      TuningFile::Load(path);
      FAIL() << path << " was read";
    } catch (const TuningError& e) {
      EXPECT_EQ(std::string(e.what()), path.string() + ": not a regular file");
    }
  }
}

TEST(TuningFileTest, AFailedFieldLeavesTheTargetAsItWas) {
  TuningFile file = TuningFile::Parse(R"({"Thing": {"levels": [1, "x"]}})", "thing.json");
  Fields f;
  // The first item is valid. Filling the target while still checking would leave a lone 1 in it,
  // so the list must be complete before it replaces the old one.
  EXPECT_THROW(file.Record("Thing").Read("levels", f.levels, Range{0, 99}), TuningError);
  EXPECT_EQ(f.levels, std::vector<int>{9});
}

TEST(TuningFileTest, NestedRecordsAndListsAreCheckedToo) {
  TuningFile file = TuningFile::Parse(R"({"Gen": {"lines": [{"weight": 2}, {"weight": 3, "typo": 1}],
                                                  "colors": {"a": [1, 1, 1]}}})",
                                      "gen.json");
  TuningRecord& gen = file.Record("Gen");
  std::vector<int> weights;
  // Each list item is a record of its own with its own reads. Only weight is read here, which
  // leaves typo in the second item for Finish to find.
  for (TuningRecord* line : gen.List("lines")) {
    int w = 0;
    line->Read("weight", w, Range{0, 10});
    weights.push_back(w);
  }
  Color a;
  gen.Sub("colors").Read("a", a);
  EXPECT_EQ(weights, (std::vector<int>{2, 3}));
  EXPECT_EQ(a, Color::White());
  try {
    // Finish on the file also looks inside nested records and list items, and the path it reports
    // counts items from 0.
    file.Finish();
    FAIL() << "the unread field was accepted";
  } catch (const TuningError& e) {
    EXPECT_STREQ(e.what(), "gen.json: Gen.lines[1].typo: unknown field (value 1)");
  }
}

TEST(TuningFileTest, RequiredFieldsAndUnreadableFiles) {
  TuningFile file = TuningFile::Parse(R"({"Thing": {}})", "thing.json");
  int count = 0;
  // The initial 0 is within the range, so Read would accept the absent field; Require throws
  // instead of falling back on it.
  EXPECT_THROW(file.Record("Thing").Require("count", count, Range{0, 10}), TuningError);
  try {
    TuningFile::Load(std::filesystem::path("/nonexistent/dir/snake.json"));
    FAIL();
  } catch (const TuningError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/dir/snake.json: cannot read the file");
  }
}

TEST(TuningFileTest, ApplyingAgainToAFreshObjectGivesTheSameValues) {
  // The scene is rebuilt from the same parsed file at every reload.
  TuningFile file = TuningFile::Parse(R"({"Thing": {"count": 8}})", "thing.json");
  // Both start from a count of 5, so the 8 in second can only come from the second pass. Reading
  // and finishing must therefore leave the parsed values in place.
  Fields first, second;
  Apply(file, first);
  Apply(file, second);
  EXPECT_EQ(second.count, 8);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Overrides from the command line; they are class-wide, so each test clears them again.
class TuningOverrideTest : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion leaves the test body early, so no override reaches a later
  // test.
  ~TuningOverrideTest() override { TuningFile::SetOverrides({}); }
};

TEST_F(TuningOverrideTest, AnOverrideReplacesOneFieldAndMeetsTheFilesChecks) {
  struct Case {
    std::vector<std::string> overrides;
    const char* error;  // "" when it applies
  };
  // A value that is not JSON, such as fast, is taken as plain text, while "1" in quotes stays a
  // string and is refused where a number is due. In the last case count holds a number, so the
  // path cannot go deeper through it.
  const Case cases[] = {
      {{"Thing.count=7", "Thing.label=fast", "Thing.start=[4, 5, 6]"}, ""},
      {{"Thing.count=70"}, "thing.json: Thing.count: expected a whole number from -10 to 10, got 70"},
      {{"Thing.speed=\"1\""}, "thing.json: Thing.speed: expected a number from 0 to 5, got \"1\""},
      {{"Thing.cuont=3"}, "thing.json: Thing.cuont: unknown field (value 3)"},
      {{"Thing.count.deep=3"}, "thing.json: --set Thing.count.deep=3: count is not a record"},
  };
  for (const Case& c : cases) {
    // Each call replaces the previous list. If count=70 were still in force, the next case would
    // report count, which Apply reads before speed.
    TuningFile::SetOverrides(c.overrides);
    std::string error;
    Fields f;
    try {
      TuningFile file = TuningFile::Parse(R"({"Thing": {"count": 2, "speed": 3}})", "thing.json");
      Apply(file, f);
    } catch (const TuningError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.overrides[0];
    // After an error the fields may be only partly filled, so the values are compared only for the
    // case that applies.
    if (*c.error) continue;
    EXPECT_EQ(f.count, 7);
    EXPECT_FLOAT_EQ(f.speed, 3);  // the file's own value where no override says otherwise
    EXPECT_EQ(f.label, "fast");
    EXPECT_EQ(f.start, (Vector3{4, 5, 6}));
  }
}

TEST_F(TuningOverrideTest, AnOverrideOfARecordNoFileHoldsIsReportedAndBadTextsAreRefused) {
  TuningFile::SetOverrides({"Thing.count=1", "Other.count=2"});
  // Matching happens while parsing, without any read, so the returned file can be dropped. The
  // result adds up over files: Other stays unmatched here until the second Parse brings a record
  // of that name.
  TuningFile::Parse(R"({"Thing": {}})", "thing.json");
  EXPECT_EQ(TuningFile::UnmatchedOverrides(), std::vector<std::string>{"Other.count=2"});
  TuningFile::Parse(R"({"Other": {}})", "other.json");
  EXPECT_TRUE(TuningFile::UnmatchedOverrides().empty());
  // An override needs a record, a dot, a field and an equals sign; each of these texts lacks one
  // part.
  for (const char* bad : {"count=1", "Thing.=1", ".count=1", "Thing.count"})
    EXPECT_THROW(TuningFile::SetOverrides({bad}), TuningError) << bad;
}

}  // namespace
}  // namespace korvane
