// The same seed and the same input give the same game, frame by frame: the autoplayer's run is
// folded into a state hash after every frame, and two runs in one process must agree on every
// one of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/bot.h"
#include "app/headless_game_fixture.h"
#include "app/state_hash.h"
#include "platform/core/prefs.h"
#include "platform/render/pictures.h"
#include "platform/runtime/headless_runner.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "session/tutorial_progress.h"

namespace korvane {
namespace {

struct BotRun {
  std::vector<uint64_t> hashes;  // the state hash after each frame
  int runsStarted = 0;
  int bestScore = 0;
  int tutorialShown = 0;
};

// A headless run as `korvane --headless --bot --seed S` makes it, in a fresh data directory;
// `tutorialDone` as on a directory where the first run's tutorial was already played.
BotRun RunBot(unsigned long long seed, long long frames, bool tutorialDone = false,
              test::Sound sound = test::Sound::Unheard) {
  test::HeadlessGame game(seed, sound);
  if (tutorialDone) Prefs::SetInt(TutorialProgress::Key, 1);
  HeadlessRunner runner(game.engine, {60, frames, -1});
  Bot bot;
  StateHash hash;
  BotRun run;
  run.hashes.reserve(static_cast<size_t>(frames));
  runner.SetAfterFrame([&] {
    bot.AfterFrame();
    hash.Fold();
    run.hashes.push_back(hash.value());
    return true;
  });
  runner.Run();
  run.runsStarted = MainLoop::runsStarted;
  run.tutorialShown = MainLoop::tutorialShown;
  run.bestScore = Prefs::GetInt("BestScore", 0);
  return run;
}

// The first frame at which two runs differ; -1 when they never do.
long long FirstDifference(const BotRun& a, const BotRun& b) {
  for (size_t i = 0; i < std::min(a.hashes.size(), b.hashes.size()); ++i)
    if (a.hashes[i] != b.hashes[i]) return static_cast<long long>(i);
  return a.hashes.size() == b.hashes.size() ? -1 : static_cast<long long>(std::min(a.hashes.size(), b.hashes.size()));
}

TEST(Determinism, TwoBotRunsWithOneSeedAgreeOnEveryFrame) {
  constexpr long long kFrames = 60 * 60;  // a minute of game time
  const BotRun first = RunBot(7, kFrames);
  const BotRun second = RunBot(7, kFrames);
  // The run played: the bot started a run and broke blocks, so the hash followed a real game.
  EXPECT_GE(first.runsStarted, 1);
  EXPECT_GT(first.bestScore, 0);
  ASSERT_EQ(first.hashes.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(FirstDifference(first, second), -1);
  // Another seed is another game, and the hash tells.
  const BotRun other = RunBot(8, kFrames);
  EXPECT_NE(other.hashes.back(), first.hashes.back());
}

// The tutorial only draws: a first run with it plays frame by frame as one without it.
TEST(Determinism, TheFirstRunsTutorialChangesNothingInTheGame) {
  constexpr long long kFrames = 60 * 20;  // the tutorial and some play after it
  const BotRun shown = RunBot(7, kFrames);
  const BotRun done = RunBot(7, kFrames, true);
  EXPECT_EQ(shown.tutorialShown, 1);
  EXPECT_EQ(done.tutorialShown, 0);
  EXPECT_EQ(FirstDifference(shown, done), -1);
}

// A run whose sound nobody hears mixes nothing; its sources keep their course on the mix's
// clock and the audio draws the same numbers, so it must go the way of the mixed run.
TEST(Determinism, ARunWithoutTheMixGoesAsTheMixedRun) {
  constexpr long long kFrames = 60 * 30;
  const BotRun mixed = RunBot(7, kFrames, false, test::Sound::Mixed);
  const BotRun unheard = RunBot(7, kFrames);
  EXPECT_GE(mixed.runsStarted, 1);
  EXPECT_EQ(FirstDifference(mixed, unheard), -1);
}

// A headless run that draws no picture leaves out the trails' points, the shots' looks, the
// star's colours and the art's pixels; none of them may change the game. Long enough for
// volleys and a game over.
TEST(Determinism, ARunThatDrawsNoPictureGoesAsOneThatDoes) {
  constexpr long long kFrames = 60 * 45;
  const BotRun drawn = RunBot(7, kFrames);
  Pictures::SetDrawn(false);
  const BotRun unseen = RunBot(7, kFrames);
  Pictures::SetDrawn(true);
  EXPECT_GE(drawn.runsStarted, 2);
  EXPECT_EQ(FirstDifference(drawn, unseen), -1);
}

TEST(Determinism, StateHashIsWrittenAsSixteenHexDigits) {
  EXPECT_EQ(StateHashText(0), "0000000000000000");
  EXPECT_EQ(StateHashText(0xcbf29ce484222325ull), "cbf29ce484222325");
}

}  // namespace
}  // namespace korvane
