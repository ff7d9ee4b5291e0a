/*
 * Tests the player manager's lists on a first run and its money limits, including what reaches
 * storage. Each test gets its own data directory, engine and wallet component.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/temp_data_dir.h"
#include "persistence/player_data_manager.h"
#include "session/player_manager.h"

namespace korvane {
namespace {

// Members are built in declaration order, so the data directory is set up before the engine and
// the wallet component.
class WalletTest : public ::testing::Test {
 protected:
  test::TempDataDir data;
  Engine engine;
  PlayerManager* wallet = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
  KorvanePlayerData& profile() { return *PlayerDataManager::playerData; }
};

TEST_F(WalletTest, TheFirstRunGetsTheShopList) {
  ASSERT_TRUE(profile().shopValues);
  ASSERT_EQ(profile().shopValues->size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ((*profile().shopValues)[static_cast<size_t>(i)], i);
  ASSERT_TRUE(profile().ItemsNotified);
  EXPECT_TRUE(profile().ItemsNotified->empty());
  EXPECT_EQ(PlayerManager::Instance(), wallet);
}

TEST_F(WalletTest, MoneyStaysWithinZeroAndTheLargestNumberAndIsSaved) {
  struct Case {
    int before, delta, after;
  };
  const int kMax = std::numeric_limits<int32_t>::max();
  // The order matters: the last case must leave kMax, which the reload below expects. There kMax -
  // 5 + 100 would overflow int32, while 300 - 500 stops at 0.
  for (Case c : {Case{300, -500, 0}, Case{300, 150, 450}, Case{100, 0, 100}, Case{kMax - 5, 100, kMax}}) {
    profile().money = c.before;
    wallet->updateMoney(c.delta);
    EXPECT_EQ(profile().money, c.after);
  }
  // What was saved is what a new process loads.
  profile().money = 0;
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(profile().money, kMax);
}

}  // namespace
}  // namespace korvane
