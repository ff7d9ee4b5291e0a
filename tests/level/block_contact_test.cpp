// A block contact end to end in the whole scene: the block's rules, the score, the snake
// losing its head, and the end of a run or of the menu's demo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/block.h"
#include "level/level_factories.h"
#include "persistence/player_data_manager.h"
#include "platform/core/prefs.h"
#include "platform/physics/collision.h"
#include "scene/scene_fixture.h"
#include "session/best_score.h"
#include "session/game_events.h"
#include "session/score_manager.h"

namespace korvane {
namespace {

class BlockContactTest : public SceneFixture {
 protected:
  void SetUp() override {
    Build();
    Frame(30);  // the snake climbs straight up for half a second
  }
  // A block far off the snake's path, so that only the contacts made here touch it.
  Block* PlaceBlock(int value) {
    Block* block = BlockFactory::Instance()->CreateBlock();
    block->Place(value);
    block->transform().SetPosition({4, head().transform().position().y + 40, 0});
    return block;
  }
  // The head touching the block with this normal (from the head towards the block).
  void Touch(Block& block, Vector3 normal = {0, 1, 0}) {
    Collision c;
    c.gameObject = head().gameObject();
    c.collider = head().col.Get();
    c.contactCount = 1;
    c.points[0].normal = normal;
    c.points[0].point = head().transform().position();
    block.UpdateCollision(c);
  }
  int Score() { return ScoreManager::Instance()->Score(); }
  int Money() { return PlayerDataManager::playerData->money; }
};

TEST_F(BlockContactTest, ABlockOfThreeTakesThreeBallsAndScoresThree) {
  loop().StartGame();
  paddle().Give(5);
  ASSERT_EQ(paddle().BallCount(), 10);
  Block* block = PlaceBlock(3);
  Block* second = PlaceBlock(5);
  Touch(*block);
  Touch(*block);
  EXPECT_EQ(block->Value(), 1);
  EXPECT_EQ(paddle().BallCount(), 8);
  EXPECT_EQ(paddle().ballrecord, 10);  // the count at the first touch of this block
  Touch(*block);
  EXPECT_TRUE(block->PoolInstanceIsDestroyed());
  EXPECT_EQ(Score(), 3);
  EXPECT_EQ(paddle().BallCount(), 7);
  EXPECT_EQ(paddle().ballrecord, 10);
  Touch(*second);
  EXPECT_EQ(paddle().ballrecord, 7);
}

TEST_F(BlockContactTest, OnlyATouchFromBelowCounts) {
  loop().StartGame();
  Block* block = PlaceBlock(4);
  const int balls = paddle().BallCount();
  for (Vector3 normal : {Vector3{1, 0.2f, 0}, Vector3{-0.8f, 0.6f, 0}, Vector3{0, -1, 0}, Vector3{0.7f, 0.7f, 0}}) {
    Touch(*block, normal);
    EXPECT_EQ(block->Value(), 4) << normal.x << ", " << normal.y;
  }
  EXPECT_EQ(paddle().BallCount(), balls);
  Touch(*block, {0.6f, 0.8f, 0});
  EXPECT_EQ(block->Value(), 3);
}

// After a straight climb the trail runs straight down from the head: the new head keeps its
// place and the trail starts at its height, directly below where the old head was.
TEST_F(BlockContactTest, TheNewHeadTakesOverTheTrail) {
  loop().StartGame();
  Block* block = PlaceBlock(9);
  const Vector3 oldHead = head().transform().position();
  const Vector3 next = paddle().balls[1]->transform().position();
  Touch(*block);
  const Vector3 newHead = head().transform().position();
  EXPECT_EQ(newHead, next);
  ASSERT_FALSE(paddle().points.empty());
  EXPECT_FLOAT_EQ(paddle().points[0].x, oldHead.x);
  for (const Vector3& p : paddle().points) EXPECT_LE(p.y, newHead.y + 1e-4f);
}

TEST_F(BlockContactTest, TheLastBallEndsTheRunAndPaysTheScore) {
  struct Case {
    int storedBest;
    int expectedBest;
  };
  // The five balls score 4: the contact that takes the last ball ends the run before the
  // block counts its point. The best is stored only when beaten.
  for (Case c : {Case{3, 4}, Case{4, 4}, Case{100, 100}}) {
    SCOPED_TRACE(c.storedBest);
    Build();
    Prefs::SetInt(BestScore::BestScoreKey, c.storedBest);
    const int moneyBefore = Money();
    loop().StartGame();
    Block* block = PlaceBlock(50);
    while (paddle().BallCount() > 0) Touch(*block);
    EXPECT_EQ(loop().GetGameState(), GameState::GameOver);
    EXPECT_EQ(Score(), 4);
    EXPECT_EQ(BestScore::Read(), c.expectedBest);
    EXPECT_EQ(Money(), moneyBefore + 4);  // paid at every death
    loop().ContinueGame();
  }
}

TEST_F(BlockContactTest, TheDemoSnakeReloadsTheSceneAndPaysNothing) {
  const int loads = engine.sceneLoadCount();
  Block* block = PlaceBlock(50);
  while (paddle().BallCount() > 0) Touch(*block);
  EXPECT_EQ(Score(), 0);
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(BestScore::Read(), 0);
  Frame();
  EXPECT_EQ(engine.sceneLoadCount(), loads + 1);
  EXPECT_EQ(loop().GetGameState(), GameState::Menu);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Listeners hear a run where it happens: its start, each block hit and break, the pay and
// the end.
TEST_F(BlockContactTest, ListenersHearTheRunFromStartToEnd) {
  std::vector<std::string> heard;
  auto say = [&heard](std::string what) { heard.push_back(std::move(what)); };
  const auto started = GameEvents::OnRunStarted.Add([&] { say("start"); });
  const auto hit = GameEvents::OnBlockHit.Add([&](int32_t value, Vector3) { say("hit " + std::to_string(value)); });
  const auto broken =
      GameEvents::OnBlockBroken.Add([&](int32_t value, Vector3) { say("broken " + std::to_string(value)); });
  const auto wallet = GameEvents::OnWalletChanged.Add([&](int32_t money) { say("money " + std::to_string(money)); });
  const auto ended = GameEvents::OnRunEnded.Add([&](int32_t score) { say("end " + std::to_string(score)); });
  const int moneyBefore = Money();

  loop().StartGame();
  Block* two = PlaceBlock(2);
  Touch(*two);
  Touch(*two);
  Block* wall = PlaceBlock(50);
  while (paddle().BallCount() > 0) Touch(*wall);
  // Five balls: two for the block of two, three more chip the wall of 50. The last contact
  // ends the run first (a score of 4, paid), then the wall still takes its hit, unscored.
  const std::vector<std::string> expected = {
      "start", "hit 1", "broken 2", "hit 49", "hit 48", "money " + std::to_string(moneyBefore + 4), "end 4", "hit 47"};
  EXPECT_EQ(heard, expected);

  GameEvents::OnRunStarted.Remove(started);
  GameEvents::OnBlockHit.Remove(hit);
  GameEvents::OnBlockBroken.Remove(broken);
  GameEvents::OnWalletChanged.Remove(wallet);
  GameEvents::OnRunEnded.Remove(ended);
  heard.clear();
  loop().ContinueGame();
  Frame();
  loop().StartGame();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace korvane
