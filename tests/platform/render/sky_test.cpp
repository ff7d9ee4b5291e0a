#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/sky.h"
#include "platform/render/offscreen_fixture.h"

namespace korvane {
namespace {

using testing::Near;
using testing::OffscreenTest;

class SkyTest : public OffscreenTest, public ::testing::WithParamInterface<float> {};

// Every exponent the sky animation passes through, its ends and its start value.
INSTANTIATE_TEST_SUITE_P(Exponents, SkyTest, ::testing::Values(-0.47f, 0.0f, 1.130866f, 5.0f, 10.0f));

TEST_P(SkyTest, TopAndBottomRowsAreTheMaterialColoursAndTheBlendIsSmoothBetween) {
  Material sky("Sky");
  const Color top{0.9f, 0.3f, 0.1f}, bottom{0.1f, 0.2f, 0.8f};
  sky.SetColor(kSkyColor1, top);
  sky.SetColor(kSkyColor2, bottom);
  sky.SetFloat(kSkyExponent, GetParam());
  RenderSettings::skybox = &sky;

  FrameCapture frame = Render();
  EXPECT_TRUE(Near(frame.At(kWidth / 2, kHeight - 1), top));
  EXPECT_TRUE(Near(frame.At(0, 0), bottom));
  // From the bottom up, red only rises and blue only falls, by small steps: no band, no jump.
  for (int y = 1; y < kHeight; ++y) {
    Color below = frame.At(7, y - 1), here = frame.At(7, y);
    ASSERT_GE(here.r, below.r) << "row " << y;
    ASSERT_LE(here.b, below.b) << "row " << y;
    ASSERT_LE(here.r - below.r, 0.03f) << "row " << y;
  }
}

TEST(SkyColorTest, ExponentBendsTheBlendTowardsTheBottomColour) {
  const Color one{1, 1, 1}, two{0, 0, 0};
  // Halfway up: a straight blend at 0, less of the top colour as the exponent grows.
  EXPECT_FLOAT_EQ(SkyColor(one, two, 0, 0.5f).r, 0.5f);
  float previous = 1;
  for (float e : {-0.47f, 0.0f, 1.13f, 5.0f, 10.0f}) {
    float w = SkyColor(one, two, e, 0.5f).r;
    EXPECT_LT(w, previous) << e;
    EXPECT_GT(w, 0.0f) << e;
    previous = w;
  }
  // Values no tween should reach still give a sky, not NaN.
  for (float e : {-1000.0f, 1000.0f, NAN, INFINITY}) {
    float w = SkyColor(one, two, e, 0.5f).r;
    EXPECT_TRUE(w >= 0 && w <= 1) << e;
  }
}

TEST_F(OffscreenTest, WithoutASkyTheBackgroundColourFillsTheScreen) {
  RenderSettings::background = {0.2f, 0.4f, 0.6f};
  FrameCapture frame = Render();
  EXPECT_TRUE(Near(frame.At(3, 3), {0.2f, 0.4f, 0.6f}));
  // A sky material that has gone reads as missing: the background again.
  {
    Material sky;
    RenderSettings::skybox = &sky;
  }
  EXPECT_TRUE(Near(Render().At(3, 3), {0.2f, 0.4f, 0.6f}));
}

TEST_F(OffscreenTest, AClearColourReplacesTheSkyAndTheBackground) {
  Material sky;
  sky.SetColor(kSkyColor1, {1, 0, 0});
  sky.SetColor(kSkyColor2, {0, 0, 1});
  RenderSettings::skybox = &sky;
  RenderSettings::background = {0.2f, 0.4f, 0.6f};
  ASSERT_TRUE(Near(Render().At(3, kHeight - 1), {1, 0, 0})) << "the sky, before";
  RenderSettings::clearColor = Color::Black();
  FrameCapture frame = Render();
  for (int y : {0, kHeight / 2, kHeight - 1}) EXPECT_TRUE(Near(frame.At(3, y), Color::Black())) << y;
  RenderSettings::ResetTierSettings();
  EXPECT_TRUE(Near(Render().At(3, kHeight - 1), {1, 0, 0})) << "the sky again";
}

}  // namespace
}  // namespace korvane
