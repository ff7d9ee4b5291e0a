#include "persistence/player_data_manager.h"
#include "persistence/save_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "persistence/libcrypto.h"
#include "persistence/nrbf_writer.h"
#include "persistence/utilities.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// The manager keeps its profile in static members, which would leak from one test into the next,
// so statics are reset both before and after each test.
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
    // Several tests save and relaunch with no flush between, then expect the saved values, so the
    // reset must not lose a save that is still queued. The preferences are reloaded after it, to
    // pick up what the ended process left on disk.
    Engine::ResetStatics();
    Prefs::Reload();
  }
  std::filesystem::path File() { return dir_ / "Save" / "PlayerData.slash"; }
  std::filesystem::path LastGood() { return dir_ / "Save" / "PlayerDataLastGood.slash"; }
  static std::string Read(const std::filesystem::path& path) {
    // Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on. Empty input leaves a file of zero bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A player with 1966 coins after more than a minute of play, so that the last good copy was
  // refreshed, and then a few seconds more that earned 14 coins. Starts from an empty directory.
  KorvanePlayerData PlayAMinuteAndABit() {
    // Callers run this once per case. Emptying the directory removes the files moved aside by the
    // case before, so the number in "unreadable-1" holds every time.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Relaunch();
    PlayerDataManager::LoadPlayerData();
    PlayerDataManager::playerData->money = 1966;
    // Sets the copy's age to 61 seconds instead of waiting a minute, so that the next save
    // refreshes it. The copy must already exist from the first load, or this call throws.
    std::filesystem::last_write_time(LastGood(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(61));
    PlayerDataManager::SavePlayerData();
    // On disk before the next save, which would otherwise take its place in the writer's queue.
    PlayerDataManager::FlushSaves();
    // Taken between the two saves, this is the profile the last good copy should hold. The copy is
    // fresh again by now, so the save of 1980 coins reaches only the main file.
    KorvanePlayerData copied = *PlayerDataManager::playerData;
    PlayerDataManager::playerData->money = 1980;
    PlayerDataManager::SavePlayerData();
    Relaunch();
    return copied;
  }
};

// Damage to the save file costs at most the last minute: the file is moved aside with its
// bytes, the last good copy loads, and the next launch loads what that start saved.
TEST_F(PlayerDataManagerTest, ADamagedSaveFileStartsWithThePlayersMoneyAndInstallDate) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> damage;
  };
  // substr stops at the end of the text, so a cut longer than the file would leave it whole.
  auto cutAt = [](size_t n) { return [n](const std::string& good) { return good.substr(0, n); }; };
  auto flip = [](size_t at) {
    // Inverts all eight bits of one byte. A position past the end is pulled back to the last byte,
    // which is how npos selects it; the file must not be empty.
    return [at](const std::string& good) {
      std::string bad = good;
      char& b = bad[std::min(at, bad.size() - 1)];
      b = static_cast<char>(~b);
      return bad;
    };
  };
  // The message header is 17 bytes long: a record type and four 32-bit numbers. A cut at 9 falls
  // inside it, a cut at 17 leaves nothing else, and a flip at 17 hits the type of the first
  // record.
  const Case cases[] = {
      {"cut to nothing", cutAt(0)},
      {"cut in the header", cutAt(9)},
      {"cut after the header", cutAt(17)},
      {"cut at a quarter", [](const std::string& good) { return good.substr(0, good.size() / 4); }},
      {"cut in half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
      {"cut before its last byte", [](const std::string& good) { return good.substr(0, good.size() - 1); }},
      {"first byte flipped", flip(0)},
      {"record type flipped", flip(17)},
      {"last byte flipped", flip(std::string::npos)},
      {"1 KB appended", [](const std::string& good) { return good + std::string(1024, '\x5A'); }},
      {"a message that is no profile",
       [](const std::string&) {
         // Well formed at both levels: a string message whose Base64 text decodes to another
         // string message. Only the check for a profile can refuse it.
         return nrbf::WriteMessage(nrbf::StringMessage(Base64Encode(nrbf::WriteMessage(nrbf::StringMessage("x")))));
       }},
  };
  for (const Case& c : cases) {
    const KorvanePlayerData copied = PlayAMinuteAndABit();
    const std::string damaged = c.damage(Read(File()));
    Write(File(), damaged);
    LogCapture log;
    PlayerDataManager::LoadPlayerData();
    // 1966 and not 1980 shows that the copy was loaded and the 14 coins earned after it are lost.
    EXPECT_EQ(PlayerDataManager::playerData->money, 1966) << c.what;
    EXPECT_EQ(PlayerDataManager::playerData->DateOfInstall, copied.DateOfInstall) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Warning, "moved it to"), 1) << c.what;
    EXPECT_EQ(Read(dir_ / "Save" / "PlayerData.slash.unreadable-1"), damaged) << c.what;
    // A second launch without new damage shows that the first one left a save file and an id that
    // match.
    Relaunch();
    PlayerDataManager::LoadPlayerData();
    EXPECT_EQ(*PlayerDataManager::playerData, copied) << c.what;
  }
}

// Both ids live in prefs.json; a damaged one must not take the profile with it. The copy's id
// is also beside it, so the copy loads; the save file, which cannot be checked, is moved aside.
TEST_F(PlayerDataManagerTest, AnUnreadablePreferencesFileStartsWithThePlayersMoneyAndInstallDate) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> damage;
  };
  auto content = [](std::string bytes) { return [bytes](const std::filesystem::path& p) { Write(p, bytes); }; };
  // The entries fail in different ways: bad syntax, no content, nesting that could exhaust the
  // stack of a recursive parser, sheer size, and a file whose opening would block.
  const Case cases[] = {
      {"garbage", content("\x01\x02 this is not JSON {")},
      {"zero bytes", content("")},
      {"nested a million deep", content(std::string(1000000, '['))},
      {"100 MB of junk",
       [](const std::filesystem::path& p) {
         Write(p, "junk");
         std::filesystem::resize_file(p, 100u << 20);  // sparse: costs no disk
       }},
      {"a FIFO",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         // ASSERT_EQ returns from the function it stands in, so it needs a lambda returning void,
         // and a failure leaves only this lambda and not the test.
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       }},
  };
  for (const Case& c : cases) {
    const KorvanePlayerData copied = PlayAMinuteAndABit();
    const std::filesystem::path prefs = dir_ / "prefs.json";
    const std::string mainBytes = Read(File());
    c.damage(prefs);
    // The helper has already reloaded the good preferences, so they must be read again for the
    // damage to be noticed.
    Relaunch();
    PlayerDataManager::LoadPlayerData();
    EXPECT_EQ(PlayerDataManager::playerData->money, 1966) << c.what;
    EXPECT_EQ(PlayerDataManager::playerData->DateOfInstall, copied.DateOfInstall) << c.what;
    // Only existence is checked, because reading the moved file would block when it is the FIFO.
    // symlink_status looks at the entry without following a link.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir_ / "prefs.json.unreadable-1"))) << c.what;
    EXPECT_EQ(Read(dir_ / "Save" / "PlayerData.slash.unreadable-1"), mainBytes) << c.what;
    Relaunch();
    PlayerDataManager::LoadPlayerData();
    EXPECT_EQ(*PlayerDataManager::playerData, copied) << c.what;
  }
}

// A FIFO in place of the save file would block the reader: it is refused at once and moved aside.
TEST_F(PlayerDataManagerTest, AFifoInPlaceOfTheSaveFileIsMovedAsideWithoutBlocking) {
  const KorvanePlayerData copied = PlayAMinuteAndABit();
  std::filesystem::remove(File());
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  PlayerDataManager::LoadPlayerData();
  // The whole profile is compared, so the copy must supply every field and not just the money.
  EXPECT_EQ(*PlayerDataManager::playerData, copied);
  EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "Save" / "PlayerData.slash.unreadable-1"));
  // The load must also have written a new regular file in the freed place.
  EXPECT_TRUE(std::filesystem::is_regular_file(File()));
}

TEST_F(PlayerDataManagerTest, FirstLaunchCreatesAndSavesAFreshProfile) {
  // The install date is taken inside the load, so it must lie between this time and one read
  // afterwards.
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
  // One list is set while shopValues stays absent. After loading it must still be absent, which is
  // not the same as an empty list.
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
  // A missing id is handled unlike an unreadable preferences file: nothing is restored from the
  // copy, and the player starts with 0 coins.
  Prefs::DeleteKey("PlayerDataMD5");
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(PlayerDataManager::playerData->money, 0);
  // The second launch would find 99 again if the fresh profile had stayed in memory only.
  Relaunch();
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(PlayerDataManager::playerData->money, 0);
}

TEST_F(PlayerDataManagerTest, ASceneReloadKeepsTheProfileInMemory) {
  Engine engine;
  // Every load of the scene creates another object with the component, so the second load brings a
  // newcomer that must not replace the live profile.
  engine.RegisterScene("main", [] { GameObject::Create("PlayerDataManager")->AddComponent<PlayerDataManager>(); });
  engine.LoadScene("main");
  engine.Frame(0.01f);
  ASSERT_TRUE(PlayerDataManager::isLoaded);
  // The value 42 exists only in memory, so reading the file again after the reload would lose it.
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
  // Saves a second apart through an outage: some learn the failure of the write before them,
  // some hand theirs over before that write has ended. One line for all of them.
  for (int i = 0; i < 8; ++i) {
    PlayerDataManager::SavePlayerData();
    if (i % 2 == 0) WaitForSaves();
  }
  PlayerDataManager::FlushSaves();  // the writes ran in the background: the flush learns their end
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot save the player profile"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "the player profile is saved again"), 0);
  EXPECT_EQ(PlayerDataManager::playerData->money, 7);

  // The disk works again: one line, at the first save after a write that is done.
  std::filesystem::remove(dir_ / "Save");
  for (int i = 0; i < 4; ++i) {
    PlayerDataManager::SavePlayerData();
    WaitForSaves();
  }
  EXPECT_EQ(log.Count(LogLevel::Info, "the player profile is saved again"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot save the player profile"), 1);
  Relaunch();
  PlayerDataManager::LoadPlayerData();
  EXPECT_EQ(PlayerDataManager::playerData->money, 7);
}

}  // namespace
}  // namespace korvane
