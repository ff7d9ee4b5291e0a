#include "app/command_line.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(CommandLine, ReadsEveryOption) {
  ParseResult r = ParseCommandLine({"--headless", "--seconds", "2.5", "--seed", "7", "--bot", "--data-dir", "/tmp/k",
                                    "--size", "1080x1920", "--screenshot", "s.png", "--report", "r.json",
                                    "--audio-out", "a.wav"});
  ASSERT_EQ(r.error, "");
  const CommandLine& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.bot);
  EXPECT_EQ(o.dataDir, "/tmp/k");
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1920);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.report, "r.json");
  EXPECT_EQ(o.audioOut, "a.wav");
  EXPECT_EQ(ParseCommandLine({"--frames", "600"}).options.frames, 600);
}

TEST(CommandLine, BadInputGetsOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"--fast"}, "unknown option '--fast'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "--frames needs a whole number of frames, got '-3'"},
      {{"--frames", "12x"}, "--frames needs a whole number of frames, got '12x'"},
      {{"--seconds", "nan"}, "--seconds needs a number of seconds, got 'nan'"},
      {{"--seconds", "-1"}, "--seconds needs a number of seconds, got '-1'"},
      {{"--seed", "abc"}, "--seed needs a whole number, got 'abc'"},
      {{"--size", "540"}, "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '540'"},
      {{"--size", "0x960"}, "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '0x960'"},
      {{"--data-dir", ""}, "--data-dir needs a directory"},
      {{"--audio-out"}, "--audio-out needs a value"},
      {{"--frames", "1", "--seconds", "1"}, "--frames and --seconds cannot both be given"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.expected) << c.args[0];
}

}  // namespace
}  // namespace korvane
