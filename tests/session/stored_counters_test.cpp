// The profile's wallet and counters at their limits, or loaded out of range, as play grows
// them: they stop at the limit and play goes on.
#include <cmath>
#include <limits>

#include "persistence/player_data_manager.h"
#include "scene/scene_fixture.h"
#include "session/player_manager.h"
#include "session/score_manager.h"

namespace korvane {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class StoredCountersTest : public SceneFixture {
 protected:
  StoredCountersTest() { parts.level = false; }
  KorvanePlayerData& profile() { return *PlayerDataManager::playerData; }
  // What the save holds now.
  KorvanePlayerData Saved() {
    // Loading replaces the profile in memory, so finish checks on the live values before calling
    // this.
    PlayerDataManager::LoadPlayerData();
    return *PlayerDataManager::playerData;
  }
};

TEST_F(StoredCountersTest, TheOfflineRewardFillsAFullWalletNoFurther) {
  Build();
  // Only 2000 below the limit, so the five hours' reward has to be worth at least that much for
  // the cap to be reached.
  profile().money = kMax - 2000;
  profile().LastSessionTime = DateTime::Now() + DateTime::Duration(-5 * 3600 * DateTime::kTicksPerSecond);
  loop().CheckMiner();
  EXPECT_EQ(profile().money, kMax);
  Frame(61);  // the heartbeat saves it
  EXPECT_EQ(Saved().money, kMax);
}

TEST_F(StoredCountersTest, ALastSessionInTheFuturePaysNothing) {
  Build();
  profile().money = 100;
  // A last session 1000 hours ahead makes the elapsed time negative, which must neither add money
  // nor take any away.
  profile().LastSessionTime = DateTime::Now() + DateTime::Duration(1000 * 3600 * DateTime::kTicksPerSecond);
  loop().CheckMiner();
  EXPECT_EQ(profile().money, 100);
}

TEST_F(StoredCountersTest, CountersAtTheirLimitStayThere) {
  Build();
  profile().NumberOfGamesCounter = kMax;
  // The gap between neighbouring floats is huge here, so adding a second of play rounds back to
  // the same value and the exact comparisons below hold.
  profile().TimeSpentInGame = std::numeric_limits<float>::max();
  loop().StartGame();
  Frame(61);
  EXPECT_EQ(profile().NumberOfGamesCounter, kMax);
  EXPECT_EQ(profile().TimeSpentInGame, std::numeric_limits<float>::max());
  const KorvanePlayerData saved = Saved();
  EXPECT_EQ(saved.NumberOfGamesCounter, kMax);
  EXPECT_EQ(saved.TimeSpentInGame, std::numeric_limits<float>::max());
}

TEST_F(StoredCountersTest, TheWalletAndTheScoreStopAtTheirLimits) {
  Build();
  loop().StartGame();
  ScoreManager& score = *ScoreManager::Instance();
  // The first call reaches the limit and the second would overflow int32 if simply added. The game
  // is started beforehand because without a session points are not counted.
  score.AddScore(kMax);
  score.AddScore(kMax);
  EXPECT_EQ(score.Score(), kMax);
  PlayerManager& wallet = *PlayerManager::Instance();
  profile().money = kMax - 1;
  wallet.updateMoney(score.Score());
  EXPECT_EQ(profile().money, kMax);
  // The sum is -400, still below zero, so the wallet ends at 0 and not at the 100 just paid in.
  profile().money = -500;  // an edited save
  wallet.updateMoney(100);
  EXPECT_EQ(profile().money, 0);
}

}  // namespace
}  // namespace korvane
