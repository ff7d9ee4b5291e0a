#include "persistence/player_data_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "persistence/utilities.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

class PlayerDataManagerTest : public test::TempDataDirTest {
 protected:
  void SetUp() override {
    TempDataDirTest::SetUp();
    Engine::ResetStatics();
  }
  void TearDown() override {
    Engine::ResetStatics();
    TempDataDirTest::TearDown();
  }
  // What a new process sees: nothing in memory, preferences read from disk.
  void Relaunch() {
    Engine::ResetStatics();
    Prefs::Reload();
  }
  std::filesystem::path File() { return dir_ / "Save" / "PlayerData.slash"; }
};

TEST_F(PlayerDataManagerTest, FirstLaunchCreatesAndSavesAFreshProfile) {
  DateTime before = DateTime::Now();
  PlayerDataManager::LoadPlayerData();
  ASSERT_TRUE(PlayerDataManager::playerData);
  const KorvanePlayerData& p = *PlayerDataManager::playerData;
  EXPECT_EQ(p.money, 0);
  EXPECT_TRUE(p.IsVibrationOn);
  EXPECT_EQ(p.AudioLayerToggle, (Dictionary<EAudioLayer, bool>{{EAudioLayer::Music, true}, {EAudioLayer::Sound, true}}));
  EXPECT_EQ(p.DateOfInstall, p.LastSessionTime);
  EXPECT_GE(p.DateOfInstall, before);
  EXPECT_LE(p.DateOfInstall, DateTime::Now());
  EXPECT_TRUE(PlayerDataManager::isLoaded);
  EXPECT_TRUE(std::filesystem::is_regular_file(File()));
  EXPECT_TRUE(Prefs::HasKey("PlayerDataMD5"));
}

TEST_F(PlayerDataManagerTest, TheNextLaunchLoadsWhatWasSavedAbsentListsIncluded) {
  PlayerDataManager::LoadPlayerData();
  PlayerDataManager::playerData->money = 250;
  PlayerDataManager::playerData->ItemsNotified = std::vector<int32_t>{2, 5};
  PlayerDataManager::SavePlayerData();
  KorvanePlayerData saved = *PlayerDataManager::playerData;

  Relaunch();
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(*PlayerDataManager::playerData, saved);
  EXPECT_FALSE(PlayerDataManager::playerData->shopValues);
}

TEST_F(PlayerDataManagerTest, ADeletedIdStartsAFreshProfileThatOverwritesTheFile) {
  PlayerDataManager::LoadPlayerData();
  PlayerDataManager::playerData->money = 99;
  PlayerDataManager::SavePlayerData();
  Relaunch();
  Prefs::DeleteKey("PlayerDataMD5");
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(PlayerDataManager::playerData->money, 0);
  Relaunch();
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(PlayerDataManager::playerData->money, 0);
}

TEST_F(PlayerDataManagerTest, ASceneReloadKeepsTheProfileInMemory) {
  Engine engine;
  engine.RegisterScene("main", [] { GameObject::Create("PlayerDataManager")->AddComponent<PlayerDataManager>(); });
  engine.LoadScene("main");
  engine.Frame(0.01f);
  ASSERT_TRUE(PlayerDataManager::isLoaded);
  PlayerDataManager::playerData->money = 42;  // changed but not saved
  engine.LoadScene("main");
  engine.Frame(0.01f);
  engine.Frame(0.01f);
  EXPECT_EQ(PlayerDataManager::playerData->money, 42);
  EXPECT_EQ(PlayerDataManager::Instance()->gameObject()->transform().parent()->gameObject()->name(),
            "PersistantSingletons");
}

TEST_F(PlayerDataManagerTest, AFailedSaveIsLoggedOnceAndRetriedByTheNextSave) {
  PlayerDataManager::LoadPlayerData();
  std::filesystem::remove_all(dir_ / "Save");
  std::ofstream(dir_ / "Save") << "a file where the directory belongs";
  PlayerDataManager::playerData->money = 7;
  LogCapture log;
  PlayerDataManager::SavePlayerData();
  PlayerDataManager::SavePlayerData();
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot save the player profile"), 1);
  EXPECT_EQ(PlayerDataManager::playerData->money, 7);

  std::filesystem::remove(dir_ / "Save");
  PlayerDataManager::SavePlayerData();
  Relaunch();
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(PlayerDataManager::playerData->money, 7);
}

}  // namespace
}  // namespace korvane
