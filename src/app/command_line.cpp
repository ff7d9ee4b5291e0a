#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvane {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

bool ParseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w >= 16 && h >= 16 &&
         w <= 16384 && h <= 16384;
}

}  // namespace

const char* Usage() {
  return "usage: korvane [--headless] [--frames N | --seconds S] [--seed N] [--bot]\n"
         "               [--data-dir DIR] [--size WxH] [--screenshot FILE.png] [--report FILE.json]\n"
         "               [--audio-out FILE.wav]\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  CommandLine& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      if (!ParseNumber(v, o.frames) || o.frames < 0) {
        r.error = "--frames needs a whole number of frames, got '" + v + "'";
        return r;
      }
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      if (!ParseSeconds(v, o.seconds)) {
        r.error = "--seconds needs a number of seconds, got '" + v + "'";
        return r;
      }
    } else if (a == "--seed") {
      if (!value(v)) return r;
      unsigned long long s = 0;
      if (!ParseNumber(v, s)) {
        r.error = "--seed needs a whole number, got '" + v + "'";
        return r;
      }
      o.seed = s;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
      if (o.dataDir.empty()) {
        r.error = "--data-dir needs a directory";
        return r;
      }
    } else if (a == "--size") {
      if (!value(v)) return r;
      if (!ParseSize(v, o.width, o.height)) {
        r.error = "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '" + v + "'";
        return r;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return r;
    } else if (a == "--report") {
      if (!value(o.report)) return r;
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return r;
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  if (o.frames >= 0 && o.seconds >= 0) r.error = "--frames and --seconds cannot both be given";
  return r;
}

}  // namespace korvane
