#include <gtest/gtest.h>

#include "level/block_color_manager.h"
#include "level/block_values.h"
#include "level/hsb_color.h"
#include "platform/core/engine.h"

namespace korvane {
namespace {

void ExpectColor(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f);
  EXPECT_NEAR(actual.g, expected.g, 1e-5f);
  EXPECT_NEAR(actual.b, expected.b, 1e-5f);
  EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

TEST(HSBColor, ConvertsAroundTheWheel) {
  struct Case {
    float hue;
    Color rgb;
  };
  const Case cases[] = {
      {0, {1, 0, 0}},          {1.0f / 6, {1, 1, 0}}, {1.0f / 3, {0, 1, 0}}, {0.5f, {0, 1, 1}},
      {2.0f / 3, {0, 0, 1}},   {5.0f / 6, {1, 0, 1}}, {1, {1, 0, 0}},       {0.75f, {0.5f, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    ExpectColor(HSBColor{c.hue, 1, 1, 1}.ToColor(), c.rgb);
  }
  ExpectColor(HSBColor{0.5f, 0.83f, 1, 0.25f}.ToColor(), {0.17f, 1, 1, 0.25f});
  ExpectColor(HSBColor{0, 0, 0.4f, 1}.ToColor(), {0.4f, 0.4f, 0.4f});
}

// With a snake of 10 and the default difficulty the ramp tops out at 50 + 20 × 10 = 250.
TEST(BlockColorManager, RampFromRedToCyanForASnakeOfTen) {
  Engine engine;
  auto* colors = GameObject::Create("colors")->AddComponent<BlockColorManager>();
  const int top = BlockValues::CurrentMax(colors->blockValueEnd, 10, 20);
  ASSERT_EQ(top, 250);
  const Color red{1, 0.17f, 0.17f};
  const Color cyan{0.17f, 1, 1};
  ExpectColor(colors->BlockColorForTop(1, top), red);
  ExpectColor(colors->BlockColorForTop(-5, top), red);
  ExpectColor(colors->BlockColorForTop(250, top), cyan);
  ExpectColor(colors->BlockColorForTop(1000, top), cyan);
  // Half way: hue 270 degrees, between magenta and blue.
  Color mid = colors->BlockColorForTop(125, top);
  EXPECT_NEAR(mid.r, 0.17f + 0.83f * 0.5f * (124.0f / 124.5f) , 0.02f);
  EXPECT_NEAR(mid.g, 0.17f, 1e-5f);
  EXPECT_NEAR(mid.b, 1, 1e-5f);
  // A top equal to the first value puts everything at the start of the ramp.
  ExpectColor(colors->BlockColorForTop(7, 1), red);
}

TEST(BlockColorManager, ShopCellsDoNotDependOnTheSnake) {
  Engine engine;
  auto* colors = GameObject::Create("colors")->AddComponent<BlockColorManager>();
  ExpectColor(colors->GetBlockSkinColor(0), {1, 0.17f, 0.17f});
  // 3 × 50 - 1 over 50 + 5 × 20 - 1: the last cells reach cyan.
  ExpectColor(colors->GetBlockSkinColor(50), {0.17f, 1, 1});
}

}  // namespace
}  // namespace korvane
