/*
 * Runs the session controller inside a built scene and checks what it does around the snake: its
 * reaction to slow frames, haptic pulses, the way from menu to run to game over and back, the
 * profile's heartbeat, pay for time away and canvas fades. Build makes a new scene and Frame
 * advances it, by a sixtieth of a second unless told otherwise, so frame counts stand for seconds.
 * A reload replaces the controller while the profile and the static run counters carry on; the
 * tests therefore call loop() again after one instead of keeping a pointer.
 */
#include "session/main_loop.h"

#include <gtest/gtest.h>

#include "persistence/player_data_manager.h"
#include "platform/core/time.h"
#include "platform/services/haptics.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas_group.h"
#include "scene/scene_fixture.h"
#include "snake/ball_movement.h"

namespace korvane {
namespace {

// Without the level: no block ends the demo snake and reloads the scene under the test.
class MainLoopTest : public SceneFixture {
 protected:
  MainLoopTest() { parts.level = false; }
};

// Only a frame longer than 0.04 s counts as slow. The hold on fire grows with the frame's length,
// 6 for 0.1 s and 18 for 0.2 s with the lowered target, and depends on that switch too: without it
// 0.1 s gives 5.
TEST_F(MainLoopTest, SlowFramesHoldFireBackAndStartOneLowPerformancePeriod) {
  struct Case {
    float frameSeconds;
    bool lowerTarget;
    int pauseAutoFire;  // 0: no reaction
    int targetFrameRate;
  };
  const Case cases[] = {
      {0.05f, false, 2, 60},
      {0.1f, true, 6, 24},
      {0.2f, true, 18, 24},
      {0.04f, true, 0, 60},  // exactly the threshold: no reaction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameSeconds << " s, lowerTarget " << c.lowerTarget);
    Build();
    Time::SetTargetFrameRate(60);
    loop().pauseFireOnLowFrameRate = true;
    loop().lowerTargetOnLowFrameRate = c.lowerTarget;
    loop().gameConfig = GameConfig{};
    loop().gameConfig.ForcedFrameRate = 60;
    // A negative start tells the outcomes apart: a reaction writes a positive count, while a frame
    // without one can only carry the value further down.
    Paddle::pauseAutoFire = -1;
    Frame(1, c.frameSeconds);
    EXPECT_EQ(Time::targetFrameRate(), c.targetFrameRate);
    EXPECT_EQ(loop().lowPerfSavingInProgress, c.pauseAutoFire != 0);
    if (c.pauseAutoFire == 0) {
      EXPECT_LT(Paddle::pauseAutoFire, -1) << "only the head's steps counted it down";
      continue;
    }
    EXPECT_EQ(Paddle::pauseAutoFire, c.pauseAutoFire);

    // A second slow frame inside the period holds fire again but starts no second period.
    Frame(60);
    Frame(1, 0.1f);
    EXPECT_EQ(Paddle::pauseAutoFire, c.lowerTarget ? 6 : 5);
    // So far 1 + 0.1 + 170/60 s, about 3.93 s, have passed since the first slow frame, so the
    // period still runs. Twelve more frames make it 4.13 s. Had the second slow frame restarted
    // the period, it would be only about 3 s old there and still running.
    Frame(4 * 60 - 70);
    EXPECT_TRUE(loop().lowPerfSavingInProgress);
    Frame(12);  // 4 s after the first slow frame
    EXPECT_FALSE(loop().lowPerfSavingInProgress);
    EXPECT_EQ(Time::targetFrameRate(), 60);
  }
}

// The controller keeps one pending kind. Success overwrites the failure asked for before it, the
// high request leaves it alone, and playing it sets the field back to None, so the second frame
// adds no pulse.
TEST_F(MainLoopTest, OneHapticPulseAFrameAndTheLastRequestWins) {
  Build();
  Haptics::ClearPlayed();
  loop().programFailureHapticImpact();
  loop().programSuccessHapticImpactThisFrame();
  loop().programHighHapticImpactThisFrame();  // asks for nothing
  Frame();
  ASSERT_EQ(Haptics::Played().size(), 1u);
  EXPECT_EQ(Haptics::Played()[0], HapticKind::Success);
  EXPECT_EQ(loop().HapticImpactThisFrame, HapticKind::None);
  Frame();
  EXPECT_EQ(Haptics::Played().size(), 1u);
}

TEST_F(MainLoopTest, ASessionGoesFromTheMenuToARunToGameOverAndBackToANewMenu) {
  Build();
  EXPECT_EQ(loop().GetGameState(), GameState::Menu);
  int games = PlayerDataManager::playerData->NumberOfGamesCounter;
  loop().StartGame();
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
  EXPECT_EQ(PlayerDataManager::playerData->NumberOfGamesCounter, games + 1);
  EXPECT_EQ(MainLoop::runsStarted, 1);

  BallMovement::paused = true;  // a page is open: no game-over screen
  loop().StartGameOverScreen();
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
  BallMovement::paused = false;
  loop().StartGameOverScreen();
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
  EXPECT_FALSE(loop().inMenu);
  // Pulses are played by the frame after the request, so the failure pulse is not in the list
  // before this.
  Frame();
  EXPECT_EQ(Haptics::Played().back(), HapticKind::Failure);

  Ref<MainLoop> old = &loop();  // the allocator may put the new controller at the same address
  loop().ContinueGame();
  Frame();
  ASSERT_NE(MainLoop::Instance(), nullptr);
  EXPECT_FALSE(old) << "the reload replaced the controller";
  EXPECT_EQ(loop().GetGameState(), GameState::Menu);
  EXPECT_EQ(MainLoop::runsEnded, 1);
  EXPECT_EQ(paddle().BallCount(), 5) << "a new snake in the new scene";
}

TEST_F(MainLoopTest, AStartWithTheFingerDownSeedsTheSteeringPosition) {
  Build();
  BallMovement::mousePreviousPos = {7, 7};
  loop().StartGame();
  EXPECT_EQ(BallMovement::mousePreviousPos, Vector2(7, 7)) << "no finger: left as it was";

  Build();
  Input::SetPointer(true, 810, 960);  // three quarters across the screen
  Frame();
  loop().StartGame();
  // 810 of 1080 pixels is 0.75 of the width, a quarter to the right of the centre; over a view
  // 10.8 units wide that is 2.7.
  EXPECT_NEAR(BallMovement::mousePreviousPos.x, 10.8f * 0.25f, 1e-4f);
}

TEST_F(MainLoopTest, TheHeartbeatStampsAndSavesTheProfileOnceASecondAcrossReloads) {
  Build();
  float before = PlayerDataManager::playerData->TimeSpentInGame;
  // The one extra frame carries the clock past the third tick, so that rounding cannot leave it
  // out.
  Frame(3 * 60 + 1);
  EXPECT_FLOAT_EQ(PlayerDataManager::playerData->TimeSpentInGame, before + 3);
  EXPECT_TRUE(std::filesystem::exists(dataDir / "Save" / "PlayerData.slash"));
  // A reload starts a new heartbeat in place of the old one: still one tick a second.
  loop().ContinueGame();
  Frame(2 * 60 + 1);
  // Two more ticks make five. If the old heartbeat had survived the reload, both would tick and
  // the total would be seven.
  EXPECT_FLOAT_EQ(PlayerDataManager::playerData->TimeSpentInGame, before + 5);
  EXPECT_TRUE(Tweens::IsTweening("TimeSpentInGame"));
}

TEST_F(MainLoopTest, TimeAwayIsPaidWhenTheSceneStartsAndShownInThousands) {
  Build();
  auto& profile = *PlayerDataManager::playerData;
  // Just short of six hours: only the five whole ones are paid, at 1000 coins each, and shown as
  // 5K.
  const auto away = DateTime::Duration(-(5 * 3600 + 59 * 60) * DateTime::kTicksPerSecond);
  int money = profile.money;
  profile.LastSessionTime = DateTime::Now() + away;
  loop().ContinueGame();
  Frame();
  EXPECT_EQ(profile.money, money + 5000);
  Frame(61);
  EXPECT_LT(DateTime::Now() - profile.LastSessionTime, DateTime::Duration(5 * DateTime::kTicksPerSecond))
      << "the heartbeat stamped the profile again";
  loop().ContinueGame();
  Frame();
  EXPECT_EQ(profile.money, money + 5000) << "a reload right after a stamp pays nothing";

  auto* text = loop().gameObject()->AddComponent<Text>();
  loop().MinerText = text;
  profile.LastSessionTime = DateTime::Now() + away;
  loop().CheckMiner();
  EXPECT_EQ(text->text(), "5K");
}

TEST_F(MainLoopTest, AFadeAnimatesTheGroupAndHidesTheCanvasWhenItEndsAtZero) {
  Build();
  GameObject* panel = GameObject::Create("panel");
  auto* group = panel->AddComponent<CanvasGroup>();
  MainLoop::fadeCanvas(panel, 1, 0, 0.5f);
  Frame(15);
  EXPECT_GT(group->alpha, 0);
  EXPECT_LT(group->alpha, 1);
  EXPECT_TRUE(panel->activeSelf());
  // The fade takes 30 frames; 15 and 16 make 31, so it is over here.
  Frame(16);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(panel->activeSelf());

  group->alpha = 0.25f;
  MainLoop::fadeCanvasIfNeeded(panel, -1, 0.25f, 0.5f);  // already there: nothing
  // The finished fade switched the panel off, so it is switched on by hand before the next one.
  panel->SetActive(true);
  MainLoop::fadeCanvas(panel, -1, 1, 0.5f);  // from the current opacity
  Frame();
  EXPECT_GT(group->alpha, 0.25f);

  GameObject* bare = GameObject::Create("bare");
  bare->SetActive(false);
  MainLoop::fadeCanvas(bare, 0, 1, 0.1f);
  Frame(10);
  EXPECT_FALSE(bare->activeSelf()) << "no group: nothing happens";
}

}  // namespace
}  // namespace korvane
