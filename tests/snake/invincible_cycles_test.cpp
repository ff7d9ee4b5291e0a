// The balls' star colours on one shared clock against the tween sequence they replace: the
// same colour at every sampled moment, for every entry, under both step lengths, for cycles
// begun between frames, inside a frame and one after another.
#include "snake/invincible_cycles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/tweens.h"
#include "platform/ui/image.h"
#include "session/main_loop.h"
#include "snake/invincible_colors.h"

namespace korvane {
namespace {

class InvincibleCyclesTest : public ::testing::Test {
 protected:
  InvincibleCyclesTest() { Tweens::Attach(engine); }
  // An image cycling through the tween sequence beside one on the shared clock.
  struct Pair {
    Image* tweened;
    Image* shared;
    int32_t slot;
  };
  Pair Start(int entry) {
    auto* a = GameObject::Create("Tweened")->AddComponent<Image>();
    auto* b = GameObject::Create("Shared")->AddComponent<Image>();
    InvincibleColors::Cycle(*a, entry);
    return {a, b, cycles.Start(*b, entry)};
  }

  Engine engine;
  GameObject* owner = GameObject::Create("Owner");
  InvincibleCycles cycles;
};

void ExpectSame(Color shared, Color tweened, const std::string& what) {
  EXPECT_NEAR(shared.r, tweened.r, 1e-5f) << what;
  EXPECT_NEAR(shared.g, tweened.g, 1e-5f) << what;
  EXPECT_NEAR(shared.b, tweened.b, 1e-5f) << what;
}

TEST_F(InvincibleCyclesTest, TheSharedClockShowsWhatTheTweenCycleShowedAtEveryMoment) {
  cycles.Attach(*owner);
  // Frame lengths that fall anywhere in the steps: 60 Hz, 144 Hz, a slow 24 Hz, and an odd one.
  const float frames[] = {1.0f / 60, 1.0f / 144, 1.0f / 24, 0.0137f};
  // The tier's setting is read from the session controller when a cycle starts.
  auto* session = GameObject::Create("MainLoop")->AddComponent<MainLoop>();
  for (bool lowDef : {false, true}) {
    session->gameConfig.LowDefInvincibleAnims = lowDef;
    for (float dt : frames) {
      std::vector<Pair> pairs;
      for (int entry = 0; entry < 7; ++entry) pairs.push_back(Start(entry));
      ExpectSame(pairs[0].shared->color, pairs[0].tweened->color, "black at once");
      for (int f = 0; f < 200; ++f) {
        engine.Frame(dt);
        // A late starter, inside the run of frames.
        if (f == 37) pairs.push_back(Start(3));
        for (size_t k = 0; k < pairs.size(); ++k)
          ExpectSame(pairs[k].shared->color, pairs[k].tweened->color,
                     "lowDef " + std::to_string(lowDef) + " dt " + std::to_string(dt) + " frame " + std::to_string(f) + " pair " + std::to_string(k));
      }
      for (const Pair& p : pairs) cycles.Stop(p.slot, p.shared);
      Tweens::KillAll();
      cycles.Attach(*owner);
    }
  }
}

// The computed colours under both step lengths at the moments the sequence's own timeline
// gives: black rising to the entry, its hold, the next step, and the next loop rising from
// black again.
TEST_F(InvincibleCyclesTest, TheComputedCycleFollowsTheSequencesTimeline) {
  using InvincibleColors::At;
  using InvincibleColors::kColors;
  const Color black = Color::Black();
  struct Case {
    double at;
    int entry;
    bool lowDef;
    Color expected;
  } const cases[] = {
      {0, 0, false, black},
      {0.02, 0, false, kColors[0]},
      {0.05, 0, false, kColors[0]},      // the pause
      {0.08, 3, false, kColors[4]},      // the second step's end
      {0.42, 3, false, black},           // the next loop starts from black again
      {0.44, 3, false, kColors[3]},
      {0, 2, true, kColors[2]},          // at once
      {0.079, 2, true, kColors[2]},
      {0.081, 2, true, kColors[3]},
      {0.56 + 0.5, 6, true, kColors[(6 + 6) % 7]},
  };
  for (const Case& c : cases) ExpectSame(At(c.at, c.entry, c.lowDef), c.expected, std::to_string(c.at));
  // Half way through a rise, out-quad: three quarters of the way from black.
  const Color half = At(0.01, 1, false);
  EXPECT_NEAR(half.r, 0.75f, 1e-5f);
}

TEST_F(InvincibleCyclesTest, AStoppedCycleLeavesItsColourAndAGoneImageEndsItsCycle) {
  cycles.Attach(*owner);
  Pair p = Start(0);
  const Image* other = p.tweened;
  engine.Frame(0.03f);
  const Color shown = p.shared->color;
  cycles.Stop(p.slot, other);
  EXPECT_TRUE(cycles.IsRunning(p.slot)) << "another image's stop leaves it";
  cycles.Stop(p.slot, p.shared);
  EXPECT_FALSE(cycles.IsRunning(p.slot));
  engine.Frame(0.1f);
  EXPECT_EQ(p.shared->color, shown);

  Pair q = Start(1);
  EXPECT_EQ(q.slot, p.slot) << "the freed slot is taken again";
  EXPECT_EQ(cycles.running(), 1);
  Destroy(q.shared->gameObject());
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_EQ(cycles.running(), 0);
  // The freed slot serves a new cycle; the old owner's late stop must not end it.
  Pair r = Start(2);
  ASSERT_EQ(r.slot, q.slot);
  cycles.Stop(q.slot, nullptr);
  EXPECT_TRUE(cycles.IsRunning(r.slot));
}

}  // namespace
}  // namespace korvane
