#pragma once
// korvane-leaderboard's command line. Bad values get a one-line error and exit code 2.
#include <string>
#include <vector>

#include "server/store.h"

namespace korvane::leaderboard {

inline constexpr int kMaxVerifyWorkers = 64;

struct Options {
  int port = 8787;  // 0: any free port, printed when listening
  std::string bind = "127.0.0.1";
  StoreAddress db;
  std::string dbText;  // as given, for the verifiers it starts
  int verifiers = 1;   // korvane-verify workers started beside the service; 0 for none
  double rate = 10;  // submissions per second per player
  size_t maxConnections = 1024;  // open at once, in all
  size_t maxPerAddress = 64;     // open at once from one client address
  std::string cert;
  std::string key;
  bool help = false;
};

struct OptionsResult {
  Options options;
  std::string error;  // empty on success; one line otherwise
};

OptionsResult ParseOptions(const std::vector<std::string>& args);
const char* OptionsUsage();

}  // namespace korvane::leaderboard
