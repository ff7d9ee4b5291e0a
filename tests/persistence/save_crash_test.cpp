// A child process saves profiles 1, 2, 3, ... in a loop and is killed (SIGKILL) at a random
// moment, hundreds of times, also while its save writer's thread is inside a write. After each
// kill the stored profile must be exactly the last one saved or the one being saved: never
// nothing, never a mix.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "persistence/player_data_manager.h"
#include "persistence/utilities.h"
#include "platform/core/prefs.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// Profile n; its maps and lists grow and shrink with n, so that the saved message's length,
// and with it the integrity id, changes often.
KorvanePlayerData ProfileFor(int32_t n) {
  KorvanePlayerData p;
  p.money = n;
  p.life = n % 11;
  p.TimeSpentInGame = static_cast<float>(n);
  for (int32_t i = 0; i < n % 7; ++i) p.RewardedVideosLeft[std::to_string(i * 1000)] = n;
  p.ItemsNotified = std::vector<int32_t>(static_cast<size_t>(n % 5), n);
  return p;
}

std::optional<KorvanePlayerData> Stored(bool* fromLastGoodCopy) {
  Prefs::Reload();
  Utilities::LoadReport report = Utilities::LoadWithReport("PlayerData");
  *fromLastGoodCopy = report.fromLastGoodCopy;
  return report.data ? KorvanePlayerData::FromMessage(*report.data) : std::nullopt;
}

// Reports "about to save n" as +n and "saved n" as -n.
[[noreturn]] void SaveForever(int report) {
  Prefs::Reload();
  bool unused = false;
  std::optional<KorvanePlayerData> start = Stored(&unused);
  for (int32_t n = start ? start->money + 1 : 1;; ++n) {
    int32_t message = n;
    if (::write(report, &message, sizeof message) != sizeof message) ::_exit(1);
    PlayerDataManager::playerData = ProfileFor(n);
    PlayerDataManager::SavePlayerData();
    PlayerDataManager::FlushSaves();  // saved once on disk: the write runs on the save writer's thread
    message = -n;
    if (::write(report, &message, sizeof message) != sizeof message) ::_exit(1);
  }
}

using SaveCrash = test::TempDataDirTest;

TEST_F(SaveCrash, AKillAtAnyInstantLeavesTheOldOrTheNewProfile) {
  constexpr int kKills = 300;
  PlayerDataManager::playerData = ProfileFor(0);
  PlayerDataManager::SavePlayerData();
  std::mt19937 random(20240501);
  int32_t saved = 0;
  int lastGoodLoads = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SaveForever(fds[1]);
    }
    ::close(fds[1]);
    // Let it start saving, then kill it somewhere inside one of its saves.
    pollfd ready{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    ::usleep(static_cast<useconds_t>(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill;

    int32_t inProgress = 0;
    int32_t message = 0;
    while (::read(fds[0], &message, sizeof message) == sizeof message) {
      if (message > 0) inProgress = message;
      else saved = -message, inProgress = 0;
    }
    ::close(fds[0]);

    bool fromLastGoodCopy = false;
    std::optional<KorvanePlayerData> stored = Stored(&fromLastGoodCopy);
    ASSERT_TRUE(stored) << "nothing loads after kill " << kill;
    const int32_t n = stored->money;
    ASSERT_TRUE(n == saved || (inProgress != 0 && n == inProgress))
        << "kill " << kill << ": loaded " << n << ", saved " << saved << ", saving " << inProgress;
    ASSERT_EQ(*stored, ProfileFor(n)) << "kill " << kill << ": a mixed profile";
    saved = n;
    lastGoodLoads += fromLastGoodCopy;
  }
  RecordProperty("lastGoodCopyLoads", lastGoodLoads);
}

}  // namespace
}  // namespace korvane
