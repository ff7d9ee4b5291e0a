// Frames are told apart as the run report needs: a scene load, the pools' warm-up after it
// (every frame in which a pool made a copy, the last one included), then steady play.
#include "app/frame_kind.h"

#include <gtest/gtest.h>

#include "scene/scene_fixture.h"
#include "snake/ball_factory.h"

namespace korvane {
namespace {

class FrameKindTest : public SceneFixture {
 protected:
  // Frames until the first steady one; every frame in which the ball pool grew must have
  // counted as warm-up. Returns how many warm-up frames there were.
  int FramesUntilSteady(FrameClassifier& kinds) {
    for (int frames = 0; frames < 600; ++frames) {
      const int sizeBefore = BallFactory::Instance()->size;
      Frame();
      const FrameKind kind = kinds.Classify();
      const bool grew = BallFactory::Instance()->size != sizeBefore;
      if (grew) {
        EXPECT_EQ(kind, FrameKind::PoolWarmUp) << "frame " << frames;
      }
      if (kind == FrameKind::Steady) return frames;
      EXPECT_EQ(kind, FrameKind::PoolWarmUp) << "frame " << frames;
    }
    ADD_FAILURE() << "the pools never stopped warming";
    return -1;
  }
};

TEST_F(FrameKindTest, LoadThenWarmUpThenSteadyAtEveryLoad) {
  FrameClassifier kinds(engine);
  Build();
  EXPECT_EQ(kinds.Classify(), FrameKind::SceneLoad);
  ASSERT_TRUE(BallFactory::Instance()->warming());  // the fixture's pools warm after the load
  EXPECT_GT(FramesUntilSteady(kinds), 1);
  EXPECT_FALSE(BallFactory::Instance()->warming());
  Frame();
  EXPECT_EQ(kinds.Classify(), FrameKind::Steady);

  // A reload builds new pools: the classifier follows them, not the destroyed ones.
  engine.LoadScene("main");
  Frame();
  EXPECT_EQ(kinds.Classify(), FrameKind::SceneLoad);
  EXPECT_GT(FramesUntilSteady(kinds), 1);
}

}  // namespace
}  // namespace korvane
