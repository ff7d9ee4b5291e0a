/*
 * Pins down how a list of argument strings becomes options or an error text. The first tests feed
 * valid command lines and compare the parsed fields, including the defaults left when an option is
 * absent. One of them also passes the rewritten arguments of a relaunch back through the parser,
 * to prove that they are accepted. The last two are tables: number forms that must be read, and
 * bad input with the exact message expected, so rewording a message means changing its row here.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Gives many options in one line, flags mixed with options that take a value, so a flag that
// swallowed its neighbour or a value left unread would show up in a later field.
TEST(CommandLine, ReadsEveryOption) {
  ParseResult r = ParseCommandLine({"--headless", "--seconds", "2.5", "--seed", "7", "--bot", "--data-dir", "/tmp/k",
                                    "--size", "1080x1920", "--screenshot", "s.png", "--report", "r.json",
                                    "--frame-rate", "144", "--audio-out", "a.wav", "--ads", "skip", "--lang", "de",
                                    "--open-shop"});
  // An empty error means success. ASSERT ends the test here otherwise, since the fields below
  // would say little after a failed parse.
  ASSERT_EQ(r.error, "");
  const CommandLine& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.bot);
  EXPECT_EQ(o.dataDir, "/tmp/k");
  // One argument fills two fields: "1080x1920" gives the width before the x and the height after
  // it.
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1920);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.report, "r.json");
  EXPECT_EQ(o.frameRate, 144);
  EXPECT_EQ(o.audioOut, "a.wav");
  EXPECT_EQ(o.ads, "skip");
  // The option takes a code but the field holds the language's name: "de" becomes "German". The
  // name itself is not accepted as input, as the table of bad input shows with "german".
  EXPECT_EQ(o.language, "German");
  EXPECT_EQ(ParseCommandLine({}).options.language, "") << "the system's language";
  EXPECT_TRUE(o.openShop);
  // The frame rate is an optional, so leaving it out can be told from any number given.
  EXPECT_FALSE(ParseCommandLine({}).options.frameRate.has_value());
  // A repeated --back-at adds to a list instead of replacing the earlier value, and the list keeps
  // the order given: 300 stays before 40, unsorted.
  EXPECT_EQ(ParseCommandLine({"--back-at", "300", "--back-at", "40"}).options.backAtFrames,
            (std::vector<long long>{300, 40}));

  ParseResult board = ParseCommandLine({"--leaderboard", "http://127.0.0.1:8787", "--page", "leaderboard",
                                        "--player-name", "Ada"});
  ASSERT_EQ(board.error, "");
  EXPECT_EQ(board.options.leaderboard, "http://127.0.0.1:8787");
  EXPECT_EQ(board.options.page, "leaderboard");
  EXPECT_EQ(board.options.playerName, "Ada");
  // The word "local" is accepted in place of a server address.
  EXPECT_EQ(ParseCommandLine({"--leaderboard", "local"}).error, "");
}

TEST(CommandLine, TheDailyChallengesDayAndTheFreshGameThatPlaysIt) {
  // 2028 is a leap year, so February 29 is a real day; the same day in 2027 is among the refused
  // ones below. The line also shows that --bot may go with the challenge, while --seed and --set
  // may not.
  ParseResult day = ParseCommandLine({"--daily-date", "2028-02-29", "--bot"});
  ASSERT_EQ(day.error, "");
  EXPECT_TRUE(day.options.daily) << "a day implies the challenge";
  EXPECT_EQ(day.options.dailyDate, "2028-02-29");
  ParseResult today = ParseCommandLine({"--daily"});
  ASSERT_EQ(today.error, "");
  EXPECT_TRUE(today.options.daily);
  // Without a day the date stays empty, so the caller can tell "today" from a day that was named.
  EXPECT_EQ(today.options.dailyDate, "");

  // The menu's button starts the game again into today's challenge, on the same data directory,
  // screen and service, without what would clash with it or end it early.
  const std::vector<std::string> relaunch =
      DailyRelaunchArgs({"--data-dir", "d", "--seed", "7", "--size", "720x1280", "--page", "options", "--frames", "9",
                         "--daily-date", "2027-01-01", "--leaderboard", "http://127.0.0.1:8787", "--open-shop"});
  // Options that take a value are dropped as pairs: "--seed 7", "--page options", "--frames 9" and
  // the old day go together with their values, and --open-shop goes alone. What is kept stays in
  // its order, and a plain --daily is added at the end, so the old day does not carry over.
  EXPECT_EQ(relaunch, (std::vector<std::string>{"--data-dir", "d", "--size", "720x1280", "--leaderboard",
                                                 "http://127.0.0.1:8787", "--daily"}));
  // Guards the filter against the parser's own rules: had --seed or --page been kept, the added
  // --daily would make this line an error.
  EXPECT_EQ(ParseCommandLine(relaunch).error, "");
}

TEST(CommandLine, ReadsTheReplayAndTuningOptions) {
  ParseResult record = ParseCommandLine({"--record", "r.krec", "--set", "SpawnManager.maxBlockValue=40", "--set",
                                         "SpawnManager.startingPhase.ballCount=4"});
  ASSERT_EQ(record.error, "");
  EXPECT_EQ(record.options.record, "r.krec");
  // Each --set is stored as the text given, in order. The path may go deeper than one field, as
  // startingPhase.ballCount does.
  EXPECT_EQ(record.options.tuningOverrides,
            (std::vector<std::string>{"SpawnManager.maxBlockValue=40", "SpawnManager.startingPhase.ballCount=4"}));
  // --speed and --force are accepted only beside --replay, so they are tested together with it;
  // --headless is not tied to the replay and may join them.
  ParseResult replay = ParseCommandLine({"--replay", "r.krec", "--speed", "2.5", "--force", "--headless"});
  ASSERT_EQ(replay.error, "");
  EXPECT_EQ(replay.options.replay, "r.krec");
  EXPECT_EQ(replay.options.speed, 2.5);
  EXPECT_TRUE(replay.options.force);
}

// Each row gives one option and the values expected in both fields; -1 is what a field holds when
// its option was not given. That keeps "--frames 0", a real request for no frames, apart from no
// limit in frames at all.
TEST(CommandLine, NumbersArePlainDecimalsOfAnySize) {
  struct Case {
    std::vector<std::string> args;
    long long frames;
    double seconds;
  };
  // An exponent is fine for a whole number as long as the result is whole, so 1e12 is read as a
  // count. Leading zeros do not switch to octal: 007 is 7.
  const Case cases[] = {
      {{"--frames", "600"}, 600, -1},
      {{"--frames", "1e12"}, 1'000'000'000'000, -1},  // long runs keep no per-frame list
      {{"--frames", "0"}, 0, -1},
      {{"--seconds", "1e8"}, -1, 1e8},
      {{"--seconds", "0.25"}, -1, 0.25},
      {{"--seconds", "007"}, -1, 7},
  };
  for (const Case& c : cases) {
    ParseResult r = ParseCommandLine(c.args);
    EXPECT_EQ(r.error, "") << c.args[1];
    // Both fields are checked in every row, so an option that also wrote to the other one would
    // fail here. The failure text uses args[1], so a row needs an option and its value.
    EXPECT_EQ(r.options.frames, c.frames) << c.args[1];
    EXPECT_DOUBLE_EQ(r.options.seconds, c.seconds) << c.args[1];
  }
  // This is 2^64 - 1, the largest 64-bit seed. Read through a double it would round up to 2^64, so
  // the seed has to be parsed as an integer; one more is refused below.
  EXPECT_EQ(ParseCommandLine({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615ull);
}

TEST(CommandLine, BadInputGetsOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    // The whole message, compared for equality, with the input quoted as it was typed.
    const char* expected;
  };
  // Several numbers here, such as "0x10", " 5", "+5", "5.", "nan" and "inf", are forms the C
  // library's strtod accepts, so the parser has to be stricter than that. A following option is
  // not taken as a value: "-h" is reported as an option, while "-1" is reported as a bad number. A
  // value is judged before its combination: "--speed 0" without a replay complains of the pace,
  // and only the valid "--speed 2" gets as far as the missing --replay. Limits are tried just
  // outside: 1001 for the frame rate, and 26 letters for a name of at most 24.
  const Case cases[] = {
      {{"--fast"}, "unknown option '--fast'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "--frames needs a whole number of frames, got '-3'"},
      {{"--frames", "12x"}, "--frames needs a whole number of frames, got '12x'"},
      {{"--frames", "2.5"}, "--frames needs a whole number of frames, got '2.5'"},
      {{"--frames", "1e16"}, "--frames needs a whole number of frames, got '1e16'"},
      {{"--seconds", "nan"}, "--seconds needs a number of seconds such as 30 or 2.5, got 'nan'"},
      {{"--seconds", "inf"}, "--seconds needs a number of seconds such as 30 or 2.5, got 'inf'"},
      {{"--seconds", "-1"}, "--seconds needs a number of seconds such as 30 or 2.5, got '-1'"},
      {{"--seconds", "0x10"}, "--seconds needs a number of seconds such as 30 or 2.5, got '0x10'"},
      {{"--seconds", " 5"}, "--seconds needs a number of seconds such as 30 or 2.5, got ' 5'"},
      {{"--seconds", "+5"}, "--seconds needs a number of seconds such as 30 or 2.5, got '+5'"},
      {{"--seconds", "5."}, "--seconds needs a number of seconds such as 30 or 2.5, got '5.'"},
      {{"--seconds", "1e999"}, "--seconds needs a number of seconds such as 30 or 2.5, got '1e999'"},
      {{"--seed", "abc"}, "--seed needs a whole number from 0 to 18446744073709551615, got 'abc'"},
      {{"--seed", "-5"}, "--seed needs a whole number from 0 to 18446744073709551615, got '-5'"},
      {{"--seed", "18446744073709551616"},
       "--seed needs a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
      {{"--frame-rate", "0"}, "--frame-rate needs a whole number of frames a second from 1 to 1000, got '0'"},
      {{"--frame-rate", "1001"}, "--frame-rate needs a whole number of frames a second from 1 to 1000, got '1001'"},
      {{"--frame-rate", "59.94"}, "--frame-rate needs a whole number of frames a second from 1 to 1000, got '59.94'"},
      {{"--size", "540"}, "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '540'"},
      {{"--size", "0x960"}, "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '0x960'"},
      {{"--size", "+540x960"}, "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '+540x960'"},
      {{"--data-dir", ""}, "--data-dir needs a directory, got ''"},
      {{"--data-dir", " "}, "--data-dir needs a directory, got ' '"},
      {{"--screenshot", "\t"}, "--screenshot needs a file name, got '\t'"},
      {{"--report", "--bot"}, "--report needs a value, got the option '--bot'"},
      {{"--data-dir", "--headless"}, "--data-dir needs a value, got the option '--headless'"},
      {{"--seconds", "-h"}, "--seconds needs a value, got the option '-h'"},
      {{"--audio-out"}, "--audio-out needs a value"},
      {{"--frames", "1", "--seconds", "1"}, "--frames and --seconds cannot both be given"},
      {{"--speed", "0"}, "--speed needs a pace from 0.01 to 1000 times real time, got '0'"},
      {{"--replay", "r.krec", "--speed", "fast"}, "--speed needs a pace from 0.01 to 1000 times real time, got 'fast'"},
      {{"--speed", "2"}, "--speed only applies to --replay"},
      {{"--force"}, "--force only applies to --replay"},
      {{"--replay", "r.krec", "--seed", "3"}, "--seed cannot be given with --replay: the replay brings its own"},
      {{"--replay", "r.krec", "--bot"}, "--bot cannot be given with --replay: the replay brings its own"},
      {{"--replay", "r.krec", "--open-shop"}, "--open-shop cannot be given with --replay: the replay brings its own"},
      {{"--replay", "r.krec", "--set", "A.b=1"}, "--set cannot be given with --replay: the replay brings its own"},
      {{"--replay", "r.krec", "--record", "s.krec"}, "--record cannot be given with --replay: the replay brings its own"},
      {{"--replay", "r.krec", "--data-dir", "/tmp/k"}, "--data-dir cannot be given with --replay: the replay brings its own"},
      {{"--replay", "r.krec", "--ads", "skip"}, "--ads cannot be given with --replay: the replay brings its own"},
      {{"--set", "maxBlockValue=40"}, "--set needs Record.field=value, got 'maxBlockValue=40'"},
      {{"--set", "SpawnManager.maxBlockValue="}, "--set needs Record.field=value, got 'SpawnManager.maxBlockValue='"},
      {{"--set", "SpawnManager..x=1"}, "--set needs Record.field=value, got 'SpawnManager..x=1'"},
      {{"--record", " "}, "--record needs a file name, got ' '"},
      {{"--ads", "always"}, "--ads needs complete, skip, unavailable or house, got 'always'"},
      {{"--ads", "Complete"}, "--ads needs complete, skip, unavailable or house, got 'Complete'"},
      {{"--ads", "--bot"}, "--ads needs a value, got the option '--bot'"},
      {{"--back-at", "0"}, "--back-at needs a frame number from 1, got '0'"},
      {{"--back-at", "2.5"}, "--back-at needs a frame number from 1, got '2.5'"},
      {{"--replay", "r.krec", "--back-at", "5"}, "--back-at cannot be given with --replay: the replay brings its own"},
      {{"--record", "r.krec", "--back-at", "5"}, "--back-at cannot be given with --record: a recording keeps no key presses"},
      {{"--lang", "pt"}, "--lang needs en, fr, it, de or es, got 'pt'"},
      {{"--lang", "DE"}, "--lang needs en, fr, it, de or es, got 'DE'"},
      {{"--lang", "german"}, "--lang needs en, fr, it, de or es, got 'german'"},
      {{"--lang"}, "--lang needs a value"},
      {{"--leaderboard", "ftp://x"},
       "--leaderboard needs local or a server address http://HOST[:PORT] or https://HOST[:PORT], got 'ftp://x'"},
      {{"--leaderboard", "http://127.0.0.1:99999"},
       "--leaderboard needs local or a server address http://HOST[:PORT] or https://HOST[:PORT], got "
       "'http://127.0.0.1:99999'"},
      {{"--leaderboard", "http://h/v1/../x"},
       "--leaderboard needs local or a server address http://HOST[:PORT] or https://HOST[:PORT], got "
       "'http://h/v1/../x'"},
      {{"--replay", "r.krec", "--leaderboard", "local"},
       "--leaderboard cannot be given with --replay: the replay brings its own"},
      {{"--page", "shop"}, "--page needs options or leaderboard, got 'shop'"},
      {{"--player-name", " "}, "--player-name: choose a name"},
      {{"--daily-date", "2027-02-29"}, "--daily-date needs a real day YYYY-MM-DD from 2000 on, got '2027-02-29'"},
      {{"--daily-date", "2027-1-2"}, "--daily-date needs a real day YYYY-MM-DD from 2000 on, got '2027-1-2'"},
      {{"--daily-date", "1999-12-31"}, "--daily-date needs a real day YYYY-MM-DD from 2000 on, got '1999-12-31'"},
      {{"--daily-date", "today"}, "--daily-date needs a real day YYYY-MM-DD from 2000 on, got 'today'"},
      {{"--daily-date"}, "--daily-date needs a value"},
      {{"--daily", "--seed", "4"}, "--seed cannot be given with --daily: the challenge brings its own"},
      {{"--daily-date", "2027-01-02", "--set", "A.b=1"}, "--set cannot be given with --daily: the challenge brings its own"},
      {{"--daily", "--page", "options"}, "--page cannot be given with --daily: the challenge brings its own"},
      {{"--replay", "r.krec", "--daily"}, "--daily cannot be given with --replay: the replay brings its own"},
      {{"--player-name", "abcdefghijklmnopqrstuvwxyz"}, "--player-name: the name is longer than 24 characters"},
  };
  // EXPECT lets the loop go on after a failure, so one run lists all the rows that differ. Only
  // the first argument is printed with it, which for the combinations is often --replay; the
  // expected message tells such rows apart. Each row needs at least one argument.
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.expected) << c.args[0];
}

}  // namespace
}  // namespace korvane
