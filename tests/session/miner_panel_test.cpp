// The offline reward in the scene: the panel, its amount, the coins and its button.
#include <gtest/gtest.h>

#include "persistence/player_data_manager.h"
#include "scene/scene_fixture.h"

namespace korvane {
namespace {

class MinerPanelTest : public SceneFixture {
 protected:
  MinerPanelTest() { parts.level = false; }
  void SetUp() override { Build(); }
  KorvanePlayerData& Profile() { return *PlayerDataManager::playerData; }
  // A negative argument gives a time in the future, which is how the table below stands for a
  // clock that was set back.
  static DateTime MinutesAgo(int64_t minutes) {
    return DateTime::Now() + DateTime::Duration(-minutes * 60 * DateTime::kTicksPerSecond);
  }
  bool PanelShown() { return loop().MinerUI->gameObject()->activeInHierarchy(); }
};

// Each whole hour pays 1000 coins: 190 minutes make 3 hours and 3000, while 30 hours are cut to 24
// and pay 24000.
TEST_F(MinerPanelTest, PaysWholeHoursAwayUpToADayAndShowsThemInThousands) {
  struct Case {
    int64_t minutesAway;
    const char* shown;  // nullptr: no panel
    int32_t coins;
  };
  const Case cases[] = {
      {59, nullptr, 0},
      {3 * 60 + 10, "3K", 3000},
      {30 * 60, "24K", 24000},
      {-5 * 60, nullptr, 0},  // the clock was set back: nothing paid, nothing lost
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutesAway);
    Profile().LastSessionTime = DateTime::Now();  // the reload itself pays nothing
    Build();
    // Money and stamp are set after Build, because starting the scene runs its own check and would
    // pay for the time away before the explicit call below.
    Profile().money = 500;
    Profile().LastSessionTime = MinutesAgo(c.minutesAway);
    loop().CheckMiner();
    Frame(30);
    EXPECT_EQ(Profile().money, 500 + c.coins);
    EXPECT_EQ(PanelShown(), c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(loop().MinerText->text(), c.shown);
      EXPECT_TRUE(loop().MinerUI->IsPanelActive);
    }
  }
}

TEST_F(MinerPanelTest, ItsButtonClosesItAndStartsARun) {
  Profile().LastSessionTime = MinutesAgo(120);
  loop().CheckMiner();
  Frame(30);
  ASSERT_TRUE(PanelShown());
  loop().closeMinerAndStartGame();
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
  // The panel gets half a second to close after its button, although the run has already started.
  Frame(30);
  EXPECT_FALSE(PanelShown());
}

TEST_F(MinerPanelTest, StartingARunOtherwiseAlsoHidesIt) {
  Profile().LastSessionTime = MinutesAgo(120);
  loop().CheckMiner();
  Frame(30);
  loop().StartGame();
  // No frame is run in between: StartGame has to hide the panel at once.
  EXPECT_FALSE(PanelShown());
}

}  // namespace
}  // namespace korvane
