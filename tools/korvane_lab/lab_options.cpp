/*
 * Turns the command line into LabOptions or a one-line error, and expands the --set sweeps into
 * the variants to run. ParseLabOptions reads the arguments from left to right and stops at the
 * first error; SplitValues cuts each --set into its values, and MakeVariants later combines the
 * resulting sweeps. Numbers must match as a whole, so "12x" is refused instead of being read as
 * 12.
 */
#include "lab_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvane::lab {
namespace {

// The digit check comes first because from_chars would take a minus sign for a signed type. A
// number too large for T, such as 99999999999 for a 32-bit int, fails through ec.
template <typename T>
bool ParseWhole(const std::string& text, T& out) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The game's own number rule: digits, an optional fraction and exponent, no sign.
bool ParseSeconds(const std::string& text, double& out) {
  // The character check keeps out what strtod would also read: leading spaces, signs, hexadecimal,
  // "inf" and "nan". It refuses "1e-3" too, because of the minus sign.
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9') ||
      text.find_first_not_of("0123456789.eE") != std::string::npos)
    return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // "1.2.3" fails because strtod stops at the second point, "1e999" because it overflows to
  // infinity, and "0" because the time must be positive.
  return end == text.c_str() + text.size() && std::isfinite(out) && out > 0;
}

}  // namespace

const char* LabUsage() {
  return "usage: korvane-lab [--seeds N] [--first-seed S] [--seconds T] [--jobs N]\n"
         "                   [--set Record.field=v1,v2,... ...] [--out DIR] [--game PATH]\n"
         "                   [--scaling [--scaling-runs N] [--scaling-seconds T]]\n"
         "Runs `korvane --headless --bot` over N seeds (and every combination of the --set values)\n"
         "in parallel and writes DIR/runs.csv and DIR/report.html.\n";
}

// Brackets count only outside quotes, and quotes and brackets stay in the value. Empty text gives
// one empty value and "1,,2" gives an empty one in the middle; ParseLabOptions refuses both.
std::vector<std::string> SplitValues(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '[' || c == '{')) ++depth;
    if (!quoted && (c == ']' || c == '}')) --depth;
    if (c == ',' && depth == 0 && !quoted) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  out.push_back(current);
  return out;
}

// "base" comes first, at index 0. Sweeps of A.x=1,2 and B.y=3,4 add four more, with the last field
// changing fastest: "A.x=1 B.y=3", "A.x=1 B.y=4", "A.x=2 B.y=3", "A.x=2 B.y=4".
std::vector<Variant> MakeVariants(const std::vector<LabOptions::Sweep>& sweeps) {
  std::vector<Variant> out{{"base", {}}};
  if (sweeps.empty()) return out;
  // One empty combination is the seed each sweep extends; starting from an empty list, the loops
  // would produce nothing.
  std::vector<Variant> combos{{"", {}}};
  for (const LabOptions::Sweep& s : sweeps) {
    std::vector<Variant> next;
    for (const Variant& v : combos)
      for (const std::string& value : s.values) {
        Variant w = v;
        const std::string assignment = s.field + "=" + value;
        w.name += (w.name.empty() ? "" : " ") + assignment;
        w.overrides.push_back(assignment);
        next.push_back(std::move(w));
      }
    combos = std::move(next);
  }
  out.insert(out.end(), combos.begin(), combos.end());
  return out;
}

LabParse ParseLabOptions(const std::vector<std::string>& args) {
  LabParse r;
  LabOptions& o = r.options;
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    std::string v;
    // Takes the next argument and moves i past it. One that begins with "--" counts as a missing
    // value, so "--out --scaling" is an error and not a directory named "--scaling".
    auto value = [&] {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    auto bad = [&](const std::string& what) { r.error = a + " needs " + what + ", got '" + v + "'"; };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--scaling") {
      o.scaling = true;
    } else if (a == "--seeds") {
      // value() is tested first in each of these conditions, so that a missing value keeps its own
      // message and is not reported again by bad().
      if (value() && (!ParseWhole(v, o.seeds) || o.seeds < 1)) bad("a number of seeds of at least 1");
    } else if (a == "--first-seed") {
      if (value() && !ParseWhole(v, o.firstSeed)) bad("a whole number");
    } else if (a == "--seconds") {
      if (value() && !ParseSeconds(v, o.seconds)) bad("a number of seconds such as 120");
    } else if (a == "--jobs") {
      if (value() && (!ParseWhole(v, o.jobs) || o.jobs < 1 || o.jobs > 1024)) bad("a number of processes from 1 to 1024");
    } else if (a == "--scaling-runs") {
      if (value() && (!ParseWhole(v, o.scalingRuns) || o.scalingRuns < 1)) bad("a number of runs of at least 1");
    } else if (a == "--scaling-seconds") {
      if (value() && !ParseSeconds(v, o.scalingSeconds)) bad("a number of seconds such as 30");
    } else if (a == "--set") {
      if (!value()) break;
      const size_t eq = v.find('=');
      const size_t dot = v.find('.');
      // The point must come before the equals sign with a name on both sides of it. "A.b=1" passes
      // (point at 1, equals sign at 3), while "A.=1", ".b=1" and "A=1.5" are refused.
      if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 >= eq || eq + 1 == v.size()) {
        bad("Record.field=value[,value...]");
        break;
      }
      LabOptions::Sweep s{v.substr(0, eq), SplitValues(v.substr(eq + 1))};
      if (std::any_of(s.values.begin(), s.values.end(), [](const std::string& x) { return x.empty(); })) {
        bad("Record.field=value[,value...] without an empty value");
        break;
      }
      o.sweeps.push_back(std::move(s));
    } else if (a == "--out") {
      if (value()) o.out = v;
    } else if (a == "--game") {
      if (value()) o.game = v;
    } else {
      r.error = "unknown option '" + a + "'";
    }
  }
  return r;
}

}  // namespace korvane::lab
