// The limits a verifier plays a run under: its CPU time ends a replay that plays for ever, its
// memory one that takes more than it may. Each with korvane-verify started on its own beside a
// service that starts none.
#include <cstring>

#include "server/verify/verifier.h"
#include "verify/run_fixture.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

// Today's header, then `frames` frames of a third of a second each (the finger never down) and
// an end: 50,000 frames are four and a half hours of the menu in 1.5 MB, which take the game
// more than four seconds of CPU to play.
std::string EndlessReplay(int frames) {
  ReplayRecords r;
  r.records.push_back({'H', TodaysHeader().dump()});
  const float third = 1.0f / 3;
  for (int i = 0; i < frames; ++i) {
    std::string frame(1, static_cast<char>(i == 0 ? 1 : 0));
    if (i == 0) frame.append(reinterpret_cast<const char*>(&third), 4);
    frame += std::string("\x10\0\0\0", 4) + std::string(16, '\0');
    r.records.push_back({'F', frame});
  }
  std::string end(16, '\0');
  const auto count = static_cast<uint64_t>(frames);
  std::memcpy(end.data(), &count, 8);
  r.records.push_back({'E', end});
  return r.Bytes();
}

class VerifierLimits : public RunTest {
 protected:
  void SetUp() override { StartService(0); }
};

TEST_F(VerifierLimits, AReplayThatPlaysPastItsCpuTimeIsEnded) {
  ChildProcess verifier({KORVANE_VERIFY_BINARY, "--db", Db(), "--cpu-seconds", "1"}, true);
  const SignedIn ada = SignIn("Ada");
  const auto started = std::chrono::steady_clock::now();
  const json v = Verdict(ada.token, 0, EndlessReplay(50000));
  EXPECT_EQ(v, (json{{"status", "refused"}, {"reason", "the replay ran past its CPU limit"}}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(client().Top(TodayBoard(), 10).body, (json{{"entries", json::array()}}));
}

TEST_F(VerifierLimits, AGameThatNeedsMoreMemoryThanItMayHaveIsRefused) {
  if (!kLimitsMemory) GTEST_SKIP() << "a sanitizer build plays without the memory limit";
  const SignedIn ada = SignIn("Ada");
  // Enough to load the game's libraries (45 MiB here), not to play: at 46 MiB an allocation
  // fails first, at 50 MiB the start of a thread (the save writer's, which once left the game
  // waiting for it until the time limit ended it).
  for (const char* megabytes : {"46", "50"}) {
    ChildProcess verifier({KORVANE_VERIFY_BINARY, "--db", Db(), "--memory-mb", megabytes}, true);
    EXPECT_EQ(Verdict(ada.token, 0, EndlessReplay(600)),
              (json{{"status", "refused"}, {"reason", "the replay ran past its memory limit"}}))
        << megabytes << " MiB";
  }
}

}  // namespace
}  // namespace korvane::leaderboard
