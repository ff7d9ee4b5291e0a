// A block's break burst in the whole scene: one burst of the session's template per break, from
// its pool, in the colour of the block's original value, back in the pool once its particles
// have died; and the fire colour that block contacts leave, which the star does not change.
#include <gtest/gtest.h>

#include <vector>

#include "level/block.h"
#include "level/block_color_manager.h"
#include "level/level_factories.h"
#include "platform/physics/collision.h"
#include "platform/render/particle_system.h"
#include "scene/scene_fixture.h"
#include "snake/ball_fx.h"
#include "snake/ball_manager.h"
#include "snake/block_break_fx_factory.h"
#include "snake/fire_ball.h"
#include "support/block_contact.h"

namespace korvane {
namespace {

class BlockBreakEffectTest : public SceneFixture {
 protected:
  void SetUp() override {
    Build();
    Frame(30);
  }
  // A block far off the snake's path, so that only what the test does touches it.
  Block* PlaceBlock(int value) {
    Block* block = BlockFactory::Instance()->CreateBlock();
    block->Place(value);
    block->transform().SetPosition({4, head().transform().position().y + 40, 0});
    return block;
  }
  void Break(Block& block) {
    while (!block.PoolInstanceIsDestroyed()) block.Hit();
  }
  // Break bursts playing: the copies of the template switched on, wherever they are.
  std::vector<GameObject*> Bursts() {
    std::vector<GameObject*> out;
    for (GameObject* o : engine.RootObjects()) AddBursts(*o, out);
    return out;
  }
  static void AddBursts(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf()) return;
    if (o.name() == "BlockBreakFx(Clone)") out.push_back(&o);
    for (GameObject* child : o.transform().children()) AddBursts(*child, out);
  }
  Color ColorOf(int value) { return BlockColorManager::Instance()->GetBlockColor(value); }
  // The ball touching the block from below.
  void Touch(Block& block, Ball& ball) { test::TouchFromBelow(block, ball, block.transform().position()); }
};

TEST_F(BlockBreakEffectTest, ABreakPlaysOneBurstAtTheBlockInTheColourOfItsOriginalValueUntilItsParticlesDie) {
  ASSERT_TRUE(loop().BlockBreakVFX) << "the scene gives the session the template";
  ASSERT_FALSE(loop().BlockBreakVFX->activeSelf()) << "only copies play";
  ASSERT_NE(ColorOf(3), ColorOf(1)) << "the last number shown and the original value look different";
  Block* block = PlaceBlock(3);
  const Vector3 at = block->transform().position();
  const size_t playing = Bursts().size();  // the menu's demo snake breaks blocks too
  Break(*block);
  std::vector<GameObject*> bursts = Bursts();
  ASSERT_EQ(bursts.size(), playing + 1);
  // Roots are listed in creation order: the newest is the last.
  GameObject& burst = *bursts.back();
  EXPECT_EQ(burst.transform().position(), at);
  auto* fx = burst.GetComponent<BallFx>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->GetPool(), BlockBreakFxFactory::Instance());
  auto* particles = burst.GetComponent<ParticleSystem>();
  EXPECT_EQ(particles->main.startColor.mode, MinMaxColor::Mode::Color);
  EXPECT_EQ(particles->main.startColor.color(), ColorOf(3));
  Frame();
  EXPECT_GT(particles->particleCount(), 0) << "the burst leaves at once";

  // The demo's own breaks may take the burst out again as soon as it is back, so its return is
  // watched rather than its state afterwards.
  bool returned = false;
  fx->onDestroyPoolInstance.push_back([&returned] { returned = true; });
  Frame(15);  // 0.25 s
  EXPECT_FALSE(returned) << "its particles still fly";
  EXPECT_TRUE(burst.activeSelf());
  Frame(30);  // past the longest life of 0.6 s
  EXPECT_TRUE(returned);
  fx->onDestroyPoolInstance.clear();  // the flag it sets dies with the test
}

TEST_F(BlockBreakEffectTest, WithoutATemplateABreakShowsNothingAndTheBlockStillGoes) {
  loop().BlockBreakVFX = nullptr;
  Frame(60);  // bursts of the demo's breaks die out
  ASSERT_TRUE(Bursts().empty());
  Block* block = PlaceBlock(2);
  Break(*block);
  EXPECT_TRUE(block->PoolInstanceIsDestroyed());
  EXPECT_TRUE(Bursts().empty());
  Block::createKillVFX({0, 0, 0}, 5);  // the revive's use: nothing either
  EXPECT_TRUE(Bursts().empty());
}

// A template that brings no BallFx of its own still goes once its particles have died, and
// keeps its own colours.
TEST_F(BlockBreakEffectTest, ABurstWithoutABallFxIsStillTakenAwayWhenItsParticlesDie) {
  GameObject* plain = GameObject::Create("Plain");
  plain->SetActive(false);
  auto* particles = plain->AddComponent<ParticleSystem>();
  particles->main.duration = 0.1f;
  particles->main.startLifetime = 0.2f;
  particles->main.startColor = MinMaxColor(Color(0, 1, 0, 1));
  loop().BlockBreakVFX = plain;
  Block::createKillVFX({1, 2, 0}, 7);
  GameObject* copy = nullptr;
  for (GameObject* o : engine.RootObjects())
    if (o->activeSelf() && o->name() == "Plain(Clone)") copy = o;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<ParticleSystem>()->main.startColor.color(), Color(0, 1, 0, 1));
  Ref<GameObject> alive = copy;
  Frame(6);
  EXPECT_TRUE(alive);
  Frame(20);
  EXPECT_FALSE(alive);
}

// Outside the star a fire ball's contact is its hit: it leaves play and the block's colour for
// the next fire balls. During the star it ploughs on, takes the star's 4, and the colour stays.
TEST_F(BlockBreakEffectTest, TheStarsFireBallsPloughOnAndLeaveTheFireColourAsItIs) {
  struct Case {
    bool invincible;
    bool hit;  // handed to the ball's hit, which takes it out of play
    int valueLeft;
  } const cases[] = {{false, true, 9}, {true, false, 6}};
  for (const Case& c : cases) {
    loop().invincible = c.invincible;
    const Color before{0.5f, 0.5f, 0.5f, 1};
    BallManager::Instance()->currentFireColor = before;
    Block* block = PlaceBlock(10);
    const Color touched = block->blockColor;  // the contact's hit redraws the block after
    Ball* fire = FireBalls::Launch(0, paddle().transform(), &paddle());
    Touch(*block, *fire);
    EXPECT_EQ(block->Value(), c.valueLeft) << c.invincible;
    EXPECT_EQ(BallManager::Instance()->currentFireColor, c.hit ? touched : before) << c.invincible;
    EXPECT_EQ(fire->rb->detectCollisions(), !c.hit) << c.invincible;
    Break(*block);
  }
}

// The session and the snake without the level, so that nothing but the test breaks a block.
class BlockBreakWithoutLevelTest : public BlockBreakEffectTest {
 protected:
  void SetUp() override {
    parts.level = false;
    Build();
    GameObject::Create("BlockColorManager")->AddComponent<BlockColorManager>();
    Frame(60);
  }
};

// Each burst goes back to its pool by itself; the pool grows to the most bursts at once and a
// second wave as large makes no new copy.
TEST_F(BlockBreakWithoutLevelTest, ManyBreaksGrowThePoolOnceAndLeaveNoBurstPlaying) {
  const BlockBreakFxFactory& pool = *BlockBreakFxFactory::Instance();
  auto wave = [&] {
    for (int frame = 0; frame < 20; ++frame) {
      for (int k = 0; k < 10; ++k)
        Block::createKillVFX({static_cast<float>(k) - 5, 0, 0}, 1 + (frame * 10 + k) % 50);
      Frame();
    }
  };
  wave();
  EXPECT_EQ(Bursts().size(), 200u) << "0.33 s of breaks: none has died yet";
  Frame(60);
  EXPECT_TRUE(Bursts().empty());
  const int made = pool.CopiesMade();
  EXPECT_GE(made, 200);
  EXPECT_EQ(pool.CopiesResting(), made) << "every burst is back";
  wave();
  EXPECT_EQ(pool.CopiesMade(), made);
  Frame(60);
  EXPECT_EQ(pool.CopiesResting(), made);
}

}  // namespace
}  // namespace korvane
