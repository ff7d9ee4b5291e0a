/*
 * Turns the argument list into a CommandLine, or into one line saying why it was refused.
 * ParseCommandLine walks the arguments once, handing each option's text to the small strict
 * parsers above it, and stops at the first bad argument. Once the walk succeeds, it checks which
 * options may stand together, so the order they were typed in does not matter there.
 * DailyRelaunchArgs works on the raw argument strings instead and builds a new list without
 * parsing values.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/services/http_client.h"
#include "services/player_name.h"
#include "services/scripted_ad_provider.h"
#include "session/daily_challenge.h"

namespace korvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// all_of is true for an empty range, so the emptiness test is what refuses "".
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Digits, an optional fraction and an optional decimal exponent: "300", "2.5", "1e8". No sign,
// no spaces, no hexadecimal, no "inf" or "nan", which strtod would all take.
bool IsPlainDecimal(const std::string& text) {
  // `i` is a cursor shared with the lambda: each step below consumes what it accepts, and the text
  // passes if the cursor ends up past its last character.
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // False when not one digit was consumed, which is how ".5", "2." and "1e" are refused.
    return i > start;
  };
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // Anything left over fails: for "30s" the cursor stops at 2 while the size is 3.
  return i == text.size();
}

// The shape check alone lets "1e999" through; strtod turns it into infinity, which isfinite
// refuses. `out` has been overwritten by then, so a caller must not use it after false.
bool ParseDecimal(const std::string& text, double& out) {
  if (!IsPlainDecimal(text)) return false;
  out = std::strtod(text.c_str(), nullptr);
  return std::isfinite(out);
}

// The digit check comes first because from_chars would take a minus sign for a signed type. A
// number too large for T, such as "99999999999" for a 32-bit int, comes back as an error in `ec`
// and leaves `out` as it was.
template <typename T>
bool ParseDigits(const std::string& text, T& out) {
  if (!AllDigits(text)) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A frame count may be written "1e12"; it must still be whole, and small enough that every
// count up to it is exact.
bool ParseFrameCount(const std::string& text, long long& out) {
  // Just below 2^53 (9007199254740992), up to which a double holds each whole number exactly; it
  // also keeps the cast to long long in range.
  constexpr double kMaxFrames = 9e15;
  double v = 0;
  // The value is judged, not the spelling: "2.5e1" is 25 and passes, "2.5" differs from its floor
  // and fails.
  if (!ParseDecimal(text, v) || v != std::floor(v) || v > kMaxFrames) return false;
  out = static_cast<long long>(v);
  return true;
}

// Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" leaves "960x2", which is
// not all digits. `w` and `h` may already be changed when this returns false.
bool ParseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseDigits(text.substr(0, x), w) && ParseDigits(text.substr(x + 1), h) && IsScreenSide(w) &&
         IsScreenSide(h);
}

// Also true for empty text, so the path check needs no separate test for it. The cast matters
// because isspace is undefined for negative char values.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// "--report --bot" is a forgotten value, not a file named "--bot".
bool LooksLikeOption(const std::string& text) { return text.rfind("--", 0) == 0 || text == "-h"; }

// The languages the game has texts for, by their two-letter codes.
const char* LanguageOfCode(const std::string& code) {
  // String literals live as long as the program, so the returned pointer stays valid. The match is
  // exact: "EN" gives null.
  static constexpr std::pair<const char*, const char*> kLanguages[] = {
      {"en", "English"}, {"fr", "French"}, {"it", "Italian"}, {"de", "German"}, {"es", "Spanish"}};
  for (auto [c, name] : kLanguages)
    if (code == c) return name;
  return nullptr;
}

}  // namespace

bool IsTuningOverride(const std::string& text) {
  // For "A.b=1", dot is 1 and eq is 3, and all tests pass. ".b=1", "A.=1", "A..b=1", "A.b.=1" and
  // "A.b=" fail. A ".." after the '=' belongs to the value and is allowed; with none at all, find
  // gives npos, which is greater than eq. The dot tests run before text[eq - 1], so eq is at least
  // 2 there.
  const size_t eq = text.find('=');
  const size_t dot = text.find('.');
  return eq != std::string::npos && dot != std::string::npos && dot > 0 && dot + 1 < eq &&
         text.find("..") > eq && text[eq - 1] != '.' && eq + 1 < text.size();
}

const char* Usage() {
  return "usage: korvane [--headless] [--frames N | --seconds S] [--frame-rate N] [--seed N] [--bot]\n"
         "               [--open-shop]\n"
         "               [--data-dir DIR] [--size WxH] [--screenshot FILE.png] [--report FILE.json]\n"
         "               [--check-layers]\n"
         "               [--audio-out FILE.wav]\n"
         "               [--record FILE.krec | --replay FILE.krec [--speed X] [--force]]\n"
         "               [--set Record.field=value ...]\n"
         "               [--ads complete|skip|unavailable|house]\n"
         "               [--lang en|fr|it|de|es]\n"
         "               [--leaderboard local|http://HOST:PORT] [--page options|leaderboard]\n"
         "               [--player-name NAME] [--back-at FRAME ...]\n"
         "               [--daily | --daily-date YYYY-MM-DD]\n";
}

// On an error the options may be half filled, so look at `error` first. A repeated option
// overwrites its earlier value, except --set and --back-at, which add to their lists.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  CommandLine& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns false so that it can end an || chain: the message is set exactly when the checks
    // before it have failed.
    auto fail = [&](const std::string& error) {
      r.error = error;
      return false;
    };
    // Moves `i` onto the value, so the loop's own ++i then steps past it. A value such as "-5" is
    // not taken for an option; the option's own parser judges it.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return fail(a + " needs a value");
      if (LooksLikeOption(args[i + 1])) return fail(a + " needs a value, got the option '" + args[i + 1] + "'");
      out = args[++i];
      return true;
    };
    // A path: not empty, not only spaces.
    auto path = [&](std::string& out, const char* what) {
      if (!value(out)) return false;
      if (IsBlank(out)) return fail(a + " needs " + what + ", got '" + out + "'");
      return true;
    };
    std::string v;
    bool ok = true;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-layers") {
      o.checkLayers = true;
    } else if (a == "--open-shop") {
      o.openShop = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad argument after --help is still reported.
      o.help = true;
    } else if (a == "--frames") {
      // The pattern of the options with a value: when value() fails, && skips the rest, and its
      // "needs a value" message is not replaced by the second one.
      ok = value(v) && (ParseFrameCount(v, o.frames) || fail("--frames needs a whole number of frames, got '" + v + "'"));
    } else if (a == "--seconds") {
      ok = value(v) && (ParseDecimal(v, o.seconds) ||
                        fail("--seconds needs a number of seconds such as 30 or 2.5, got '" + v + "'"));
    } else if (a == "--frame-rate") {
      int rate = 0;
      ok = value(v) && ((ParseDigits(v, rate) && rate >= 1 && rate <= kMaxFrameRate) ||
                        fail("--frame-rate needs a whole number of frames a second from 1 to " +
                             std::to_string(kMaxFrameRate) + ", got '" + v + "'"));
      // Stored after the range check, so the optional stays empty unless a valid rate was given.
      if (ok) o.frameRate = rate;
    } else if (a == "--seed") {
      unsigned long long s = 0;
      ok = value(v) && (ParseDigits(v, s) ||
                        fail("--seed needs a whole number from 0 to 18446744073709551615, got '" + v + "'"));
      if (ok) o.seed = s;
    } else if (a == "--data-dir") {
      ok = path(o.dataDir, "a directory");
    } else if (a == "--size") {
      ok = value(v) && (ParseSize(v, o.width, o.height) ||
                        fail("--size needs WIDTHxHEIGHT in pixels (" + std::to_string(kMinScreenSide) + " to " +
                             std::to_string(kMaxScreenSide) + "), got '" + v + "'"));
    } else if (a == "--screenshot") {
      ok = path(o.screenshot, "a file name");
    } else if (a == "--report") {
      ok = path(o.report, "a file name");
    } else if (a == "--audio-out") {
      ok = path(o.audioOut, "a file name");
    } else if (a == "--record") {
      ok = path(o.record, "a file name");
    } else if (a == "--replay") {
      ok = path(o.replay, "a file name");
    } else if (a == "--speed") {
      double speed = 0;
      ok = value(v) && ((ParseDecimal(v, speed) && speed >= 0.01 && speed <= 1000) ||
                        fail("--speed needs a pace from 0.01 to 1000 times real time, got '" + v + "'"));
      if (ok) o.speed = speed;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--set") {
      ok = value(v) && (IsTuningOverride(v) || fail("--set needs Record.field=value, got '" + v + "'"));
      if (ok) o.tuningOverrides.push_back(v);
    } else if (a == "--ads") {
      ok = value(o.ads) && (ParseScriptedAds(o.ads) || o.ads == "house" ||
                            fail("--ads needs complete, skip, unavailable or house, got '" + o.ads + "'"));
    } else if (a == "--back-at") {
      long long frame = 0;
      ok = value(v) && ((ParseFrameCount(v, frame) && frame >= 1) ||
                        fail("--back-at needs a frame number from 1, got '" + v + "'"));
      if (ok) o.backAtFrames.push_back(frame);
    } else if (a == "--lang") {
      const char* language = nullptr;
      // The assignment inside the condition is intended: a null from LanguageOfCode leads on to
      // fail().
      ok = value(v) && ((language = LanguageOfCode(v)) || fail("--lang needs en, fr, it, de or es, got '" + v + "'"));
      if (ok) o.language = language;
    } else if (a == "--leaderboard") {
      ok = value(o.leaderboard) && (o.leaderboard == "local" || Http::IsBaseUrl(o.leaderboard) ||
                                    fail("--leaderboard needs local or a server address http://HOST[:PORT] or "
                                         "https://HOST[:PORT], got '" + o.leaderboard + "'"));
    } else if (a == "--page") {
      ok = value(o.page) && (o.page == "options" || o.page == "leaderboard" ||
                             fail("--page needs options or leaderboard, got '" + o.page + "'"));
    } else if (a == "--player-name") {
      std::string why;
      ok = value(o.playerName) && (CheckPlayerName(o.playerName, &why) || fail("--player-name: " + why));
    } else if (a == "--daily") {
      o.daily = true;
    } else if (a == "--daily-date") {
      ok = value(o.dailyDate) && (ParseChallengeDay(o.dailyDate) ||
                                  fail("--daily-date needs a real day YYYY-MM-DD from 2000 on, got '" + o.dailyDate + "'"));
      // A date implies --daily, so the checks after the loop need to test just one flag.
      o.daily = true;
    } else {
      ok = fail("unknown option '" + a + "'");
    }
    // The first error ends the walk and skips the combination checks below.
    if (!ok) return r;
  }
  // Both start at -1 and the parsers give no negative numbers, so >= 0 means "given", and
  // "--frames 0" counts too.
  if (o.frames >= 0 && o.seconds >= 0) r.error = "--frames and --seconds cannot both be given";
  if (!o.replay.empty()) {
    // A replay brings its own seed, input, screen, frame times and tuning.
    const std::pair<bool, const char*> clashes[] = {{o.seed.has_value(), "--seed"},   {o.bot, "--bot"},
                                                    {!o.record.empty(), "--record"}, {o.frameRate.has_value(), "--frame-rate"},
                                                    {!o.tuningOverrides.empty(), "--set"},
                                                    {o.frames >= 0, "--frames"},     {o.seconds >= 0, "--seconds"},
                                                    {!o.dataDir.empty(), "--data-dir"}, {!o.ads.empty(), "--ads"},
                                                    {!o.leaderboard.empty(), "--leaderboard"},
                                                    {!o.backAtFrames.empty(), "--back-at"},
                                                    {o.openShop, "--open-shop"},
                                                    {o.daily, "--daily"}};
    // A later clash overwrites an earlier one, so the last match in the table is reported: with
    // --seed and --bot both given, the message names --bot.
    for (auto [given, option] : clashes)
      if (given) r.error = std::string(option) + " cannot be given with --replay: the replay brings its own";
  } else if (o.daily && (o.seed || !o.tuningOverrides.empty() || !o.page.empty() || o.openShop)) {
    // Everyone's challenge is one field with the game's own tuning, started at once.
    r.error = std::string(o.seed ? "--seed" : !o.tuningOverrides.empty() ? "--set" : o.openShop ? "--open-shop" : "--page") +
              " cannot be given with --daily: the challenge brings its own";
  } else if (o.speed || o.force) {
    // Reached without --replay. `o.speed` tests whether the optional holds a value, not the number
    // in it.
    r.error = std::string(o.speed ? "--speed" : "--force") + " only applies to --replay";
  } else if (!o.record.empty() && !o.backAtFrames.empty()) {
    // A recording keeps the pointer, not the keys: its replay would go another way.
    r.error = "--back-at cannot be given with --record: a recording keeps no key presses";
  }
  return r;
}

// Expects arguments that ParseCommandLine has accepted: there a value cannot begin with "--", so
// it is never mistaken for an option name here. {"--seed", "7", "--bot", "--daily"} becomes
// {"--bot", "--daily"}.
std::vector<std::string> DailyRelaunchArgs(const std::vector<std::string>& args) {
  static constexpr std::string_view kWithValue[] = {"--seed", "--page", "--back-at", "--daily-date", "--frames", "--seconds"};
  static constexpr std::string_view kAlone[] = {"--open-shop", "--daily"};
  auto listed = [](const auto& list, const std::string& a) { return std::find(std::begin(list), std::end(list), a) != std::end(list); };
  std::vector<std::string> out;
  for (size_t i = 0; i < args.size(); ++i) {
    // The extra step drops the option's value along with its name.
    if (listed(kWithValue, args[i])) ++i;
    else if (!listed(kAlone, args[i])) out.push_back(args[i]);
  }
  // Any --daily already present was dropped above, so the result holds it once.
  out.push_back("--daily");
  return out;
}

}  // namespace korvane
