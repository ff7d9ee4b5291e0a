// The revive offer of the game-over screen end to end in the whole scene: the count-up, the
// two buttons, the rewarded videos and the revive itself.
#include "session/revive_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "foundation/localized_text.h"
#include "level/block.h"
#include "level/level_factories.h"
#include "persistence/player_data_manager.h"
#include "platform/physics/collision.h"
#include "platform/tween/tweens.h"
#include "scene/scene_fixture.h"
#include "services/ad_layer.h"
#include "services/scripted_ad_provider.h"
#include "services/game_services.h"
#include "session/daily_run.h"
#include "session/game_events.h"
#include "session/score_manager.h"
#include "support/block_contact.h"

namespace korvane {
namespace {

class ReviveTest : public SceneFixture {
 protected:
  void SetUp() override {
    Ads(ScriptedAds::Complete);
    Build();
    Frame(30);
  }
  void TearDown() override { AdLayer::SetProvider(nullptr); }
  void Ads(ScriptedAds mode) { AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(mode, 0.5f)); }
  void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }

  // A block far off the snake's path, so that only the contacts made here touch it.
  Block* PlaceBlock(int value, Block* block = nullptr) {
    if (!block) block = BlockFactory::Instance()->CreateBlock();
    block->Place(value);
    block->transform().SetPosition({4, head().transform().position().y + 40, 0});
    return block;
  }
  void Touch(Block& block) { test::TouchFromBelow(block, head()); }
  // A run that ends on a block too strong for the snake, and the game-over screen's buttons
  // opened.
  void Die(int balls = 5) {
    if (loop().GetGameState() == GameState::Menu) loop().StartGame();
    if (paddle().BallCount() < balls) paddle().Give(balls - paddle().BallCount());
    Block* wall = PlaceBlock(1000);
    while (paddle().BallCount() > 0) Touch(*wall);
    ASSERT_EQ(loop().GetGameState(), GameState::GameOver);
    Seconds(loop().deathPauseSeconds + 1);  // the screen shows after the death's pause
  }
  ReviveButton& Buy() { return *ReviveManager::Instance()->buyButton; }
  ReviveButton& Watch() { return *ReviveManager::Instance()->watchButton; }
  static bool Shown(const ReviveButton& b) { return b.gameObject()->activeInHierarchy(); }
  int& Lives() { return PlayerDataManager::playerData->life; }
  int ShownBlocks() {
    std::vector<Block*> blocks;
    loop().GameCanevas->GetComponentsInChildren<Block>(blocks);
    return static_cast<int>(blocks.size());
  }
};

// Without the level: no block ends the run or scores while the count-up plays.
class CountUpTest : public SceneFixture {
 protected:
  CountUpTest() { parts.level = false; }
};

TEST_F(CountUpTest, TheStepsAndTheirNotesFollowTheScore) {
  struct Case {
    int score;
    int step;
    std::vector<int> notesAtEachHundredthStep;  // the notes of steps 0, 100, 200, ...
  };
  const Case cases[] = {
      {0, 1, {0}},
      {150, 1, {0, 1}},
      {200, 1, {0, 1, 2}},
      {201, 2, {0, 1}},  // 0, 2, ..., 200, then 201
      {1000, 5, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(MainLoop::ScoreAnimStep(c.score, 2, 0.01f), c.step);
    std::vector<int> notes;
    int stars = 0;
    auto noteHandle = GameEvents::OnScoreCountStep.Add([&](int32_t n) { notes.push_back(n); });
    auto starHandle = GameEvents::OnScoreCounted.Add([&] { ++stars; });
    Build();
    loop().StartGame();
    ScoreManager::Instance()->AddScore(c.score);
    loop().programScoreAnim();
    Frame(5 * 60);
    GameEvents::OnScoreCountStep.Remove(noteHandle);
    GameEvents::OnScoreCounted.Remove(starHandle);
    ASSERT_EQ(static_cast<int>(notes.size()), c.score / c.step + 1);
    std::vector<int> sampled;
    for (size_t i = 0; i < notes.size(); i += 100) sampled.push_back(notes[i]);
    EXPECT_EQ(sampled, c.notesAtEachHundredthStep);
    EXPECT_EQ(notes.back(), c.score / (c.step * 100));
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(loop().GameOverScore->text(), std::to_string(c.score));
  }
}

TEST_F(ReviveTest, BuyingWithTwoLivesClearsTheBlocksAndStartsAFreshSnakeBelowThePlaceOfDeath) {
  Lives() = 2;
  PlaceBlock(7);
  Die();
  const Vector3 death = paddle().lastPositionForRevive;
  ASSERT_GT(ShownBlocks(), 0);
  const int score = ScoreManager::Instance()->Score();
  Buy().ReviveClicked();
  EXPECT_EQ(Lives(), 1);
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
  EXPECT_EQ(ShownBlocks(), 0);
  EXPECT_EQ(paddle().BallCount(), paddle().startBallCount);
  EXPECT_NEAR(head().transform().position().y, death.y - 2, 0.01f);
  EXPECT_NEAR(head().transform().position().x, death.x, 0.01f);
  EXPECT_EQ(ScoreManager::Instance()->Score(), score);  // the run goes on with its score
  EXPECT_FALSE(Shown(Buy()));
  EXPECT_EQ(MainLoop::revives, 1);
}

TEST_F(ReviveTest, BuyingWithNoLivesPlaysAVideoForAPackOfThreeThenRevivesWithOne) {
  Lives() = 0;
  Die();
  // The click's burst (white, 0.7 s), then the pack's four when the video has granted it.
  auto bursts = [this] {
    int n = 0;
    for (GameObject* child : loop().Camera_CellebrationVFX->transform().children())
      n += child->activeSelf() && child->name().starts_with(loop().CellebrationVFX->name());
    return n;
  };
  Buy().ReviveClicked();
  EXPECT_EQ(bursts(), 1);
  EXPECT_EQ(loop().Camera_CellebrationVFX->transform().children().back()->GetComponent<ParticleSystem>()->main.duration,
            0.7f);
  EXPECT_TRUE(Shown(Buy()));  // it stays while the video plays
  Seconds(1);
  EXPECT_EQ(bursts(), 4) << "the click's burst has gone, the pack's four play";
  EXPECT_EQ(Lives(), 3);
  EXPECT_EQ(Buy().counter->text(), "3");
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
  Buy().ReviveClicked();
  EXPECT_EQ(Lives(), 2);
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
}

TEST_F(ReviveTest, AnAbortedPackVideoAddsNoLivesAndKeepsTheButton) {
  Ads(ScriptedAds::Skip);
  Lives() = 0;
  Die();
  Buy().ReviveClicked();
  Seconds(1);
  EXPECT_EQ(Lives(), 0);
  EXPECT_TRUE(Shown(Buy()));
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
}

TEST_F(ReviveTest, WatchingRestoresTheBallsOfTheFirstTouchOfTheKillingBlock) {
  Die(17);
  EXPECT_EQ(paddle().ballrecord, 17);
  Watch().ReviveClicked();
  EXPECT_FALSE(Shown(Watch()));
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);  // not before the video's end
  Seconds(1);
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
  EXPECT_EQ(paddle().BallCount(), 17);
}

TEST_F(ReviveTest, AnAbortedWatchVideoRevivesNothingAndContinueRemains) {
  Ads(ScriptedAds::Skip);
  Die();
  Watch().ReviveClicked();
  Seconds(1);
  EXPECT_FALSE(Shown(Watch()));
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
  EXPECT_TRUE(loop().ContinueGameUI->activeSelf());
  EXPECT_EQ(MainLoop::revives, 0);
}

TEST_F(ReviveTest, WithNoVideoReadyTheWatchButtonSaysSoAndStays) {
  Ads(ScriptedAds::Unavailable);
  Die();
  Watch().ReviveClicked();
  Seconds(1);
  EXPECT_TRUE(Shown(Watch()));
  EXPECT_EQ(Watch().subText->text(), LocalizedText::GetLocalizedText(ReviveButton::kNoVideoText));
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
}

TEST_F(ReviveTest, ASecondDeathShowsTheScreenAgainWithoutOpeningAndOnlyTheUnusedButton) {
  Lives() = 2;
  Die();
  Buy().ReviveClicked();
  ASSERT_EQ(loop().GetGameState(), GameState::Playing);
  Die();
  EXPECT_FALSE(Tweens::IsTweening("ReviveOpenAnim"));
  EXPECT_FALSE(Shown(Buy()));  // used once in this scene
  EXPECT_TRUE(Shown(Watch()));  // its 5 s are not over yet
  Seconds(4);
  EXPECT_FALSE(Shown(Watch()));  // the offer lasts 5 s from its first appearance
  Buy().ReviveClicked();  // hidden: nothing
  Watch().ReviveClicked();
  Seconds(1);
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
  EXPECT_EQ(Lives(), 1);
}

TEST_F(ReviveTest, OnlyTheLastButtonOfTheRowWobbles) {
  Die();
  float buyTurn = 0, watchTurn = 0;
  for (int i = 0; i < 60; ++i) {
    Frame();
    buyTurn = std::max(buyTurn, std::abs(Buy().transform().localEulerAngles().z));
    float z = Watch().transform().localEulerAngles().z;
    watchTurn = std::max(watchTurn, std::min(std::abs(z), std::abs(360 - z)));
  }
  EXPECT_EQ(buyTurn, 0.0f);
  EXPECT_GT(watchTurn, 3.0f);
}

TEST_F(ReviveTest, TheTiersSwitchesHideTheButtons) {
  struct Case {
    bool withRevives, withAds;
    bool buyShown, watchShown;
  };
  const Case cases[] = {{true, false, true, false}, {false, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "revives " << c.withRevives << ", ads " << c.withAds);
    Build();
    Frame(30);
    loop().gameConfig.withRevives = c.withRevives;
    loop().gameConfig.withAds = c.withAds;
    Die();
    EXPECT_EQ(Shown(Buy()), c.buyShown);
    EXPECT_EQ(Shown(Watch()), c.watchShown);
    if (c.buyShown) {
      EXPECT_EQ(Buy().img->color, Color::White());  // no ads: drawn white
    }
    EXPECT_TRUE(loop().ContinueGameUI->activeSelf());
  }
}

// The autoplayer on the game-over screen: the video first, then a life, then continue.
TEST_F(ReviveTest, TheBotWatchesFirstThenSpendsALifeThenContinues) {
  Lives() = 1;
  Bot bot;
  const int videos = AdLayer::videosCompleted;
  auto decide = [&] {
    for (int i = 0; i < 600 && loop().GetGameState() == GameState::GameOver; ++i) {
      bot.AfterFrame();
      Frame();
    }
  };
  Die(12);
  decide();
  ASSERT_EQ(loop().GetGameState(), GameState::Playing);
  EXPECT_EQ(AdLayer::videosCompleted, videos + 1);
  EXPECT_EQ(paddle().BallCount(), 12);
  EXPECT_EQ(Lives(), 1);
  Die();
  decide();
  ASSERT_EQ(loop().GetGameState(), GameState::Playing);
  EXPECT_EQ(Lives(), 0);
  EXPECT_EQ(MainLoop::revives, 2);
  Die();
  decide();  // both buttons used: it continues, and the scene reloads into the menu
  EXPECT_EQ(MainLoop::CurrentState(), GameState::Menu);
  EXPECT_EQ(MainLoop::revives, 2);
}

// The generator's pool hands a broken block back as the same object: placed anew, it is a
// new block, and its first touch sets the record again.
TEST_F(ReviveTest, AReusedBlockCountsAsANewBlockForTheRecord) {
  loop().StartGame();
  paddle().Give(5);
  Block* first = PlaceBlock(2);
  Touch(*first);
  Touch(*first);
  ASSERT_TRUE(first->PoolInstanceIsDestroyed());
  EXPECT_EQ(paddle().ballrecord, 10);
  Block* again = nullptr;
  std::vector<Block*> taken;
  while (!again && taken.size() < 1000) {
    Block* b = BlockFactory::Instance()->CreateBlock();
    (b == first ? again : taken.emplace_back(b)) = b;
  }
  ASSERT_EQ(again, first);
  PlaceBlock(50, again);
  Touch(*again);
  EXPECT_EQ(paddle().ballrecord, 8);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A signed-in service that answers every challenge run with the status the test sets.
class RunVerdictService : public GameService {
 public:
  std::string Describe() const override { return "verdicts"; }
  bool IsSignedIn() const override { return true; }
  std::string PlayerName() const override { return "Ada"; }
  void SignIn(std::string, Done done) override {
    if (done) done(ServiceResult{true, ""});
  }
  void SubmitScore(std::string, int64_t, int64_t, Done done) override {
    ++scores;
    if (done) done(ServiceResult{true, ""});
  }
  void SubmitRun(std::string board, int64_t score, std::string, RunDone done) override {
    boards.push_back(board + " " + std::to_string(score));
    if (done) done(verdict);
  }
  void LoadLeaderboard(std::string, int, PageDone done) override {
    if (done) done(ServiceResult{false, "none"}, LeaderboardPage{});
  }
  void Poll() override {}
  void Drain() override {}

  RunStatus verdict;
  std::vector<std::string> boards;
  int scores = 0;
};

// A challenge run: it starts at once, has one life whatever the lives and videos, and its
// game-over screen says what the service said of it; leaving it, the game plays normally.
class ChallengeGameOverTest : public ReviveTest {
 protected:
  void SetUp() override {
    Ads(ScriptedAds::Complete);
    auto owned = std::make_unique<RunVerdictService>();
    service = owned.get();
    GameServices::Use(std::move(owned));
    DailyRun::playing = ChallengeDay{2027, 1, 2};
    Build();
    Frame(30);
  }
  std::string Verdict() {
    GameObject* line = engine.Find("DailyVerdict");
    Text* text = line ? line->GetComponentInChildren<Text>() : nullptr;
    return text ? text->text() : "<not shown>";
  }
  RunVerdictService* service = nullptr;
};

TEST_F(ChallengeGameOverTest, OneLifeAndTheServicesVerdictOnTheGameOverScreen) {
  EXPECT_EQ(loop().GetGameState(), GameState::Playing) << "no tap: the run starts with the scene";
  Lives() = 3;
  Die();
  EXPECT_FALSE(Shown(Buy()));
  EXPECT_FALSE(Shown(Watch()));
  loop().reviveNow(true);
  EXPECT_EQ(loop().GetGameState(), GameState::GameOver) << "no revive in a challenge";
  EXPECT_EQ(MainLoop::revives, 0);
  EXPECT_EQ(Lives(), 3);
  EXPECT_EQ(service->scores, 0) << "a challenge's score goes to its board with its replay only";

  using State = RunStatus::State;
  struct Case {
    RunStatus verdict;
    const char* shown;
  };
  const Case cases[] = {
      {{State::Pending, 0, 0, "", false}, "VERIFYING..."},
      {{State::Refused, 0, 0, "the replay plays to 412, not the claimed 413", true}, "RUN REFUSED"},
      {{State::Failed, 0, 0, "cannot reach the service", true}, "NOT SENT"},
      {{State::Verified, 900, 4, "", true}, "RANK #4"},
  };
  EXPECT_EQ(Verdict(), "SIGN IN TO BE RANKED") << "before anything was sent";
  for (const Case& c : cases) {
    service->verdict = c.verdict;
    ASSERT_TRUE(DailyRun::Submit(ScoreManager::Instance()->Score(), "KREC"));
    Frame();
    EXPECT_EQ(Verdict(), c.shown);
  }
  EXPECT_EQ(service->boards.front(), "daily-2027-01-02 " + std::to_string(ScoreManager::Instance()->Score()));

  loop().ContinueGame();
  Frame(2);
  EXPECT_FALSE(DailyRun::Playing());
  EXPECT_EQ(MainLoop::CurrentState(), GameState::Menu) << "back to the menu of normal play";
  EXPECT_EQ(engine.Find("DailyVerdict"), nullptr);
}

}  // namespace
}  // namespace korvane
