// What the field draws of shots and contacts, in the scene "main": the shot's look over its
// role's picture, a block's punch and flash, the pop of a lost head and the light on the block
// that ended a run. None of it may touch what the physics does.
#include <gtest/gtest.h>

#include <vector>

#include "level/block.h"
#include "level/block_color_manager.h"
#include "level/hsb_color.h"
#include "level/level_factories.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "scene/hit_feedback.h"
#include "scene/number_clearance.h"
#include "snake/paddle.h"
#include "scene/scene_fixture.h"
#include "scene/shot_look.h"
#include "snake/ball.h"
#include "snake/fire_ball.h"
#include "support/block_contact.h"

namespace korvane {
namespace {

class FieldFeedbackTest : public SceneFixture {
 protected:
  void SetUp() override {
    Build();
    loop().StartGame();
    Frame(30);
  }
  void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }
  // A block far off the snake's path, so that only the contacts made here touch it.
  Block* PlaceBlock(int value) {
    Block* block = BlockFactory::Instance()->CreateBlock();
    block->Place(value);
    block->transform().SetPosition({4, head().transform().position().y + 40, 0});
    return block;
  }
  void Touch(Block& block) { test::TouchFromBelow(block, head()); }
  static BlockHitLook& Look(Block& b) { return *b.gameObject()->GetComponent<BlockHitLook>(); }
  static float Width(Block& b) { return b.gameObject()->GetComponent<RectTransform>()->sizeDelta.x; }
  static bool Flashing(Block& b) { return Look(b).flash->gameObject()->activeSelf(); }
};

// No level: nothing for the shot to meet on its way up and back.
class ShotLookTest : public SceneFixture {
 protected:
  void SetUp() override {
    parts.level = false;
    Build();
    loop().StartGame();
    Frame(30);
  }
  void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(ShotLookTest, AShotIsSmallerAndGlowsAndFadesOnceFallingWhileItsBodyFliesOn) {
  Ball* shot = FireBalls::Launch(0, paddle().transform(), &paddle());
  ASSERT_NE(shot, nullptr);
  auto* look = shot->gameObject()->GetComponent<ShotLook>();
  ASSERT_NE(look, nullptr) << "every ball of the pool carries the look";
  auto& picture = *shot->gameObject()->GetComponent<RectTransform>();
  const float ballWidth = picture.sizeDelta.x;  // as its role left it, until it shows
  Frame(2);
  EXPECT_TRUE(look->shot());
  EXPECT_FLOAT_EQ(picture.sizeDelta.x, ballWidth * ShotLook::kShotScale);
  EXPECT_TRUE(look->glow->gameObject()->activeInHierarchy());
  EXPECT_EQ(look->group->alpha, 1) << "rising";

  // Over the top of its flight: it fades out within the fade's time, still a body in flight.
  int frames = 0;
  while (shot->rb->velocity().y >= 0 && frames++ < 600) Frame();
  ASSERT_LT(shot->rb->velocity().y, 0);
  Seconds(ShotLook::kFadeSeconds * 0.5f);
  EXPECT_GT(look->group->alpha, 0);
  EXPECT_LT(look->group->alpha, 1);
  Seconds(ShotLook::kFadeSeconds);
  EXPECT_EQ(look->group->alpha, 0);
  EXPECT_EQ(shot->type, BallType::FireBall);
  EXPECT_FALSE(shot->PoolInstanceIsDestroyed());
  EXPECT_TRUE(shot->col->enabled()) << "its collider is left as the flight has it";

  // Dressed as a body ball again, it has the ball's look back.
  shot->setAsDefaultBall();
  Frame();
  EXPECT_FLOAT_EQ(picture.sizeDelta.x, ballWidth);
  EXPECT_FALSE(look->glow->gameObject()->activeSelf());
  EXPECT_EQ(look->group->alpha, 1);
}

TEST_F(ShotLookTest, APictureSizedByANewRoleKeepsThatSize) {
  Ball* shot = FireBalls::Launch(0, paddle().transform(), &paddle());
  ASSERT_NE(shot, nullptr);
  Frame(2);
  ASSERT_TRUE(shot->gameObject()->GetComponent<ShotLook>()->shot());
  auto& picture = *shot->gameObject()->GetComponent<RectTransform>();
  shot->setAsDefaultBall();
  picture.sizeDelta = {75, 75};  // a skin's ball, larger than the plain one
  Frame();
  EXPECT_EQ(picture.sizeDelta, Vector2(75, 75));
}

TEST_F(FieldFeedbackTest, AHitBlockPunchesAndFlashesThenSettlesBack) {
  Block* block = PlaceBlock(50);
  Frame();
  const float rest = Width(*block);
  EXPECT_FALSE(Flashing(*block));
  block->Hit();
  Frame(4);
  EXPECT_GT(Width(*block), rest);
  EXPECT_TRUE(Flashing(*block));
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Width(*block), rest);
  EXPECT_FALSE(Flashing(*block));
  EXPECT_EQ(block->Value(), 49);
}

TEST_F(FieldFeedbackTest, AFreshPlacementIsNoHit) {
  Block* block = PlaceBlock(50);
  Frame();
  block->Place(20);  // the pool hands the same object out again, with a lower number
  Frame();
  EXPECT_FALSE(Flashing(*block));
}

TEST_F(FieldFeedbackTest, ALostHeadPopsWhereItWas) {
  paddle().Give(3);
  Block* wall = PlaceBlock(1000);
  const Vector3 where = head().transform().position();
  Touch(*wall);
  Frame();
  const auto* feedback = engine.FindObjectOfType<FieldFeedback>();
  ASSERT_NE(feedback, nullptr);
  int popping = 0;
  for (const Ref<ParticleSystem>& pop : feedback->pops)
    if (pop->IsAlive() && (pop->transform().position() - where).Magnitude() < 1e-3f) ++popping;
  EXPECT_EQ(popping, 1);
}

TEST_F(FieldFeedbackTest, TheBlockThatTookTheLastBallStaysLitUntilItIsPlacedAgain) {
  Block* wall = PlaceBlock(1000);
  Block* other = PlaceBlock(1000);
  Touch(*other);  // an earlier contact: not the one that ended the run
  while (paddle().BallCount() > 0) Touch(*wall);
  ASSERT_EQ(loop().GetGameState(), GameState::GameOver);
  Seconds(loop().deathPauseSeconds + 1);
  EXPECT_TRUE(Look(*wall).lit());
  EXPECT_TRUE(Flashing(*wall));
  EXPECT_FALSE(Look(*other).lit());
  wall->Place(5);
  Frame();
  EXPECT_FALSE(Look(*wall).lit());
  EXPECT_FALSE(Flashing(*wall));
}

// Every colour the blocks take, plain or lit (at both ends of its breathing), keeps its number
// at 3:1 or more: white where white reaches it, dark elsewhere.
TEST(BlockNumbers, ReadAtThreeToOneOnEveryFillOfTheRamp) {
  const float lows[] = {0.0f, BlockHitLook::kFlashAlpha * 0.5f};
  for (int step = 0; step <= 360; ++step) {
    const Color fill = HSBColor{static_cast<float>(step) / 360, BlockColorManager::kSaturation,
                                BlockColorManager::kBrightness, 1}.ToColor();
    for (bool lit : {false, true}) {
      const bool dark = BlockHitLook::DarkNumberOn(lit ? BlockHitLook::Flashed(fill, BlockHitLook::kFlashAlpha) : fill);
      const Color ink = dark ? BlockHitLook::kDarkNumber : Color::White();
      for (float alpha : lit ? std::vector<float>{lows[1], BlockHitLook::kFlashAlpha} : std::vector<float>{lows[0]}) {
        const Color seen = BlockHitLook::Flashed(fill, alpha);
        EXPECT_GE(BlockHitLook::Contrast(ink, seen), 3.0f) << "hue " << step << (lit ? " lit" : "") << " flash " << alpha;
      }
    }
  }
  // The ramp's two ends: white on the red, dark on the cyan.
  EXPECT_FALSE(BlockHitLook::DarkNumberOn(HSBColor{0, 0.83f, 1, 1}.ToColor()));
  EXPECT_TRUE(BlockHitLook::DarkNumberOn(HSBColor{0.5f, 0.83f, 1, 1}.ToColor()));
}

// A pickup's number that would overlap the ball count above the head fades the count, which
// comes back once the pickup has gone; the pickup's number is drawn over the volleys.
TEST_F(FieldFeedbackTest, TheBallCountGivesWayToAPickupsNumber) {
  Text* count = Paddle::Instance()->valueTextComponent.Get();
  ASSERT_NE(count, nullptr);
  ASSERT_NE(count->gameObject()->GetComponent<BallCountClearance>(), nullptr);
  Frame(10);
  EXPECT_FLOAT_EQ(count->color.a, 1);
  BallItem* pickup = BallItemFactory::Instance()->CreateBallItem();
  const Vector3 at = count->transform().position();
  pickup->transform().SetPosition({at.x + 0.9f, at.y + 0.3f, at.z});  // beside the head, clear of its touch
  Frame(10);
  EXPECT_FLOAT_EQ(count->color.a, BallCountClearance::kFadedAlpha);
  pickup->transform().SetPosition({at.x + 3, at.y, at.z});  // passed beside it
  Frame(10);
  EXPECT_FLOAT_EQ(count->color.a, 1);
  const Canvas* layer = pickup->valueTextComponent->gameObject()->GetComponent<Canvas>();
  ASSERT_NE(layer, nullptr);
  EXPECT_GT(layer->sortingOrder, 0);
}

}  // namespace
}  // namespace korvane
