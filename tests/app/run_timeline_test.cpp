// The run's timeline as the balance lab reads it, over a bot run that dies once.
#include "app/run_timeline.h"

#include <gtest/gtest.h>

#include "app/bot.h"
#include "app/headless_game_fixture.h"
#include "platform/runtime/headless_runner.h"
#include "session/main_loop.h"

namespace korvane {
namespace {

TEST(RunTimeline, TheDeathIsBlamedOnABlockTheSnakeCouldNotPayAndTheLengthIsSampledEachSecond) {
  test::HeadlessGame game(2);  // the bot's first run ends after about 70 s
  RunTimeline timeline;
  Bot bot;
  HeadlessRunner runner(game.engine, {60, 75 * 60, -1});
  runner.SetAfterFrame([&] {
    bot.AfterFrame();
    timeline.AfterFrame();
    return true;
  });
  runner.Run();
  RunFigures f;
  timeline.Fill(f);
  ASSERT_EQ(f.deathCauses.size(), static_cast<size_t>(MainLoop::runsEnded));
  ASSERT_GE(f.deathCauses.size(), 1u);
  for (const DeathFigures& d : f.deathCauses) {
    // Every ball it had when it met the block went into that block, one point each.
    EXPECT_GE(d.snakeLength, 1);
    EXPECT_GE(d.blockValue, d.snakeLength);
    EXPECT_GT(d.runSeconds, 0);
    EXPECT_LE(d.runSeconds, d.seconds);
  }
  EXPECT_GT(f.ballsCollected, 0);
  ASSERT_EQ(f.lengthPerSecond.size(), 76u);  // seconds 0 to 75, the last frame ends at 75
  EXPECT_EQ(f.lengthPerSecond[0], 0);        // the menu
  EXPECT_GE(f.lengthPerSecond[5], 1);        // a run
}

}  // namespace
}  // namespace korvane
