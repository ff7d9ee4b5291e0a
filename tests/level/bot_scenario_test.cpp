// Seeded runs steered by the autoplayer: they die, score, pay the wallet, and the level's
// pools stop growing once they hold what one screen needs.
#include <gtest/gtest.h>

#include "app/bot.h"
#include "level/level_factories.h"
#include "persistence/player_data_manager.h"
#include "platform/core/random.h"
#include "scene/scene_fixture.h"
#include "session/best_score.h"
#include "session/score_manager.h"

namespace korvane {
namespace {

class BotScenarioTest : public SceneFixture {};

TEST_F(BotScenarioTest, RunsDieScoreAndPayWithBoundedPools) {
  Random::Seed(7);
  Build();
  Bot bot;
  int deaths = 0, paid = 0, scored = 0;
  // Until the second death, within six minutes of game time (how soon a seed dies is luck);
  // the menu's start and continue controls are pressed directly here, the steering is the bot's.
  for (int frame = 0; frame < 360 * 60 && deaths < 2; ++frame) {
    const GameState state = loop().GetGameState();
    if (state == GameState::Menu) loop().StartGame();
    if (state == GameState::GameOver) {
      ++deaths;
      paid += ScoreManager::Instance()->Score();
      scored = std::max(scored, ScoreManager::Instance()->Score());
      loop().ContinueGame();
    } else {
      bot.AfterFrame();
    }
    Frame();
  }
  EXPECT_GE(deaths, 2);
  EXPECT_GT(scored, 0);
  EXPECT_EQ(PlayerDataManager::playerData->money, paid);
  EXPECT_EQ(BestScore::Read(), scored);
  struct Bound {
    int size, most;
  };
  for (Bound b : {Bound{BlockFactory::Instance()->size, 96}, Bound{BarFactory::Instance()->size, 32},
                  Bound{MixerFactory::Instance()->size, 12}, Bound{BallItemFactory::Instance()->size, 24},
                  Bound{BonusFactory::Instance()->size, 8}})
    EXPECT_LE(b.size, b.most);
}

}  // namespace
}  // namespace korvane
