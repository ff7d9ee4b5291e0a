// A skin's look on each role of a ball, the tail, the spacing and the body parts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/sprite_library.h"
#include "platform/tween/tweens.h"
#include "scene/game_sprites.h"
#include "shop/skin.h"
#include "snake/ball.h"

namespace korvane {
namespace {

// One ball with a bare Image and one filled-in skin stand in for the whole snake, so a test only
// sets the role, calls applySkin and reads the image back. gtest builds the fixture anew for every
// test, so parts, flags or a cleared tail picture set in one test do not reach the next.
class SkinTest : public ::testing::Test {
 protected:
  SkinTest() {
    RegisterGameSprites();
    skin.MainBall = SpriteLibrary::Get("SkinCatHead");  // 1.2 times a ball's width
    skin.MainColorized = true;
    skin.MainColor = {1, 0, 0, 1};
    skin.DefaultBall = SpriteLibrary::Get("SkinSquare");
    skin.DefaultColorized = true;
    skin.DefaultColor = {0, 1, 0, 1};
    skin.FireBall = SpriteLibrary::Get("SkinSpark");
    skin.FireColorized = false;
    skin.TailBall = SpriteLibrary::Get("SkinTailFin");
    ball = GameObject::Create("Ball")->AddComponent<Ball>();
    ball->img = ball->gameObject()->AddComponent<Image>();
  }
  Sprite* S(const char* name) { return SpriteLibrary::Get(name); }

  // Declared first, so it is constructed before the skin and the constructor's body and destroyed
  // after the other members.
  Engine engine;
  Skin skin;
  Ball* ball = nullptr;
};

TEST_F(SkinTest, EachRoleTakesItsPictureTintAndSize) {
  struct Case {
    BallType role;
    bool tail;
    const char* sprite;
    Color color;
    float scale;
  };
  // The tail case expects its own picture but the body's green: a tail has no tint of its own. The
  // 1.2 comes from the head's wider picture.
  for (Case c : {Case{BallType::MainBall, false, "SkinCatHead", {1, 0, 0, 1}, 1.2f},
                 Case{BallType::Default, false, "SkinSquare", {0, 1, 0, 1}, 1},
                 Case{BallType::Default, true, "SkinTailFin", {0, 1, 0, 1}, 1},
                 Case{BallType::FireBall, false, "SkinSpark", Color::White(), 1}}) {
    ball->type = c.role;
    ball->isTail = c.tail;
    // A grey no role uses. The spark is not colorized and must still end up white, which shows
    // that applySkin writes the colour then too instead of leaving the old one.
    ball->img->color = {0.2f, 0.2f, 0.2f, 1};
    skin.applySkin(*ball);
    EXPECT_EQ(ball->img->sprite.Get(), S(c.sprite)) << c.sprite;
    EXPECT_EQ(ball->img->color, c.color) << c.sprite;
    EXPECT_FLOAT_EQ(ball->relativeSizeFactor, c.scale) << c.sprite;
    EXPECT_FLOAT_EQ(ball->transform().localScale().x, c.scale) << c.sprite;
  }
  // A menu ball keeps its own look; a tail without a tail picture is a body ball.
  ball->type = BallType::MenuBall;
  ball->img->sprite = S("Ball");
  skin.applySkin(*ball);
  EXPECT_EQ(ball->img->sprite.Get(), S("Ball"));
  skin.TailBall.Reset();
  ball->type = BallType::Default;
  ball->isTail = true;
  skin.applySkin(*ball);
  EXPECT_EQ(ball->img->sprite.Get(), S("SkinSquare"));
}

TEST_F(SkinTest, OnlyASpinningSkinTurnsItsFireBalls) {
  ball->type = BallType::FireBall;
  for (bool spin : {false, true}) {
    skin.Fire360Rotate = spin;
    skin.applySkin(*ball);
    // KillTarget reports how many tweens it ended, so one call both counts the rotation and clears
    // it away.
    EXPECT_EQ(Tweens::KillTarget(ball->transform()), spin ? 1 : 0);
  }
}

TEST_F(SkinTest, BodyPartsComeInTurnFromAFreshSkinAndAtRandomNeverTheLast) {
  skin.withBodyParts = true;
  skin.DefaultBallParts = {S("SkinSegA"), S("SkinSegB"), S("SkinSegC")};
  ball->type = BallType::Default;
  std::vector<Sprite*> got;
  for (int n = 0; n < 4; ++n) {
    skin.applySkin(*ball);
    got.push_back(ball->img->sprite.Get());
  }
  // Three parts are taken at indices 1, 2, 0, 1: a fresh skin begins with the second part and
  // wraps after the last.
  EXPECT_EQ(got, (std::vector<Sprite*>{S("SkinSegB"), S("SkinSegC"), S("SkinSegA"), S("SkinSegB")}));

  skin.PartsRandom = true;
  Random::Seed(7);
  bool sawFirst = false, sawSecond = false;
  for (int n = 0; n < 200; ++n) {
    skin.applySkin(*ball);
    Sprite* s = ball->img->sprite.Get();
    ASSERT_NE(s, S("SkinSegC"));
    sawFirst |= s == S("SkinSegA");
    sawSecond |= s == S("SkinSegB");
  }
  EXPECT_TRUE(sawFirst && sawSecond);
  // With two parts, leaving out the last leaves one candidate, so every random draw must give the
  // first.
  skin.DefaultBallParts = {S("SkinSegA"), S("SkinSegB")};
  for (int n = 0; n < 20; ++n) {
    skin.applySkin(*ball);
    ASSERT_EQ(ball->img->sprite.Get(), S("SkinSegA"));
  }
}

}  // namespace
}  // namespace korvane
