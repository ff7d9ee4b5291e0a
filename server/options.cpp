/*
 * Reads the command line in one pass from left to right, storing each value as it is met, so the
 * last of a repeated option wins. The first bad argument ends the pass with its message in the
 * result, which may leave the options half filled: callers look at the error before anything else.
 * Rules that span several options wait until the pass is over.
 */
#include "server/options.h"

#include <charconv>
#include <string>

namespace korvane::leaderboard {
namespace {

// The whole text must be one number that fits an int: "80x" stops at the x and fails, although out
// already holds 80 by then.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

const char* OptionsUsage() {
  return "usage: korvane-leaderboard --db sqlite:PATH|redis://HOST:PORT|redis-cluster://HOST:PORT[,...]\n"
         "                           [--port N] [--bind ADDR] [--rate N] [--max-connections N] [--max-per-address N]\n"
         "                           [--cert FILE --key FILE] [--verifiers N]\n";
}

OptionsResult ParseOptions(const std::vector<std::string>& args) {
  OptionsResult r;
  Options& o = r.options;
  bool hasDb = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // The pass goes on, so a bad argument after --help is still an error, and main reports that
      // instead of the usage.
      o.help = true;
      continue;
    }
    // A name added here needs its own branch below, or the last else stores its value as the key
    // file.
    if (a != "--port" && a != "--db" && a != "--bind" && a != "--rate" && a != "--cert" && a != "--key" &&
        a != "--max-connections" && a != "--max-per-address" && a != "--verifiers") {
      r.error = "unknown option '" + a + "'";
      return r;
    }
    if (i + 1 >= args.size()) {
      r.error = a + " needs a value";
      return r;
    }
    // Taken whatever it looks like: in "--db --port" the text "--port" is the store's address.
    const std::string& v = args[++i];
    if (a == "--port") {
      if (!ParseInt(v, o.port) || o.port < 0 || o.port > 65535) {
        r.error = "--port needs a port from 0 to 65535, got '" + v + "'";
        return r;
      }
    } else if (a == "--db") {
      std::optional<StoreAddress> db = ParseStoreAddress(v, r.error);
      if (!db) return r;
      o.db = *db;
      o.dbText = v;
      hasDb = true;
    } else if (a == "--bind") {
      if (v.empty()) {
        r.error = "--bind needs an address";
        return r;
      }
      o.bind = v;
    } else if (a == "--rate") {
      int rate = 0;
      // Read as an int although the option is a double, so "2.5" is refused.
      if (!ParseInt(v, rate) || rate < 1 || rate > 1000000) {
        r.error = "--rate needs submissions per second from 1 to 1000000, got '" + v + "'";
        return r;
      }
      o.rate = rate;
    } else if (a == "--verifiers") {
      if (!ParseInt(v, o.verifiers) || o.verifiers < 0 || o.verifiers > kMaxVerifyWorkers) {
        r.error = "--verifiers needs a number of verifiers from 0 to " + std::to_string(kMaxVerifyWorkers) + ", got '" + v + "'";
        return r;
      }
    } else if (a == "--max-connections" || a == "--max-per-address") {
      int count = 0;
      if (!ParseInt(v, count) || count < 1 || count > 100000) {
        r.error = a + " needs a number of connections from 1 to 100000, got '" + v + "'";
        return r;
      }
      (a == "--max-connections" ? o.maxConnections : o.maxPerAddress) = static_cast<size_t>(count);
    } else {
      (a == "--cert" ? o.cert : o.key) = v;
      if (v.empty()) {
        r.error = a + " needs a file";
        return r;
      }
    }
  }
  // Before the checks below, so that --help works without --db.
  if (o.help) return r;
  if (!hasDb) r.error = "--db sqlite:PATH, redis://HOST:PORT or redis-cluster://HOST:PORT[,...] is needed";
  else if (o.cert.empty() != o.key.empty()) r.error = "--cert and --key go together";
  return r;
}

}  // namespace korvane::leaderboard
