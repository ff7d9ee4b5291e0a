// Pointer samples measured in the reference view: one place of the field gives one value,
// whatever screen it was sampled on.
#include "snake/field_view.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "platform/core/app_info.h"

namespace korvane {
namespace {

uint64_t Bits(Vector2 v) {
  return (uint64_t{std::bit_cast<uint32_t>(v.x)} << 32) | std::bit_cast<uint32_t>(v.y);
}

Vector2 Reference(float x, float y, int w, int h) { return FieldView::ReferencePixels({true, {x, y}, w, h}); }

TEST(FieldViewTest, TheReferenceScreensOwnSamplesAreTakenAsTheyAre) {
  for (Vector2 p : {Vector2{0.1f, 0.3f}, Vector2{269.99998f, 480.00003f}, Vector2{-12.7f, 1e4f}, Vector2{539.5f, 1.f / 3}})
    EXPECT_EQ(Bits(Reference(p.x, p.y, 540, 960)), Bits(p)) << p.x << ", " << p.y;
}

// The corridor's edges, the centre and a point above a phone's view, on phones of other scales
// and shapes and on a tablet, whose corridor is the middle two thirds of its width.
TEST(FieldViewTest, OnePlaceOfTheFieldGivesOneValueOnEveryScreen) {
  struct Case {
    int w, h;
    float left, right, centreY, above;  // the corridor's edges, the centre's height, 480 above it (0: none)
  };
  const Case cases[] = {
      {540, 960, 0, 540, 480, 960},          {1080, 1920, 0, 1080, 960, 1920},   {720, 1280, 0, 720, 640, 1280},
      {1440, 3200, 0, 1440, 1600, 2880},     {1536, 2048, 256, 1280, 1024, 0},  // 480 reference pixels above: no whole pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(Bits(Reference(c.left, c.centreY, c.w, c.h)), Bits({0, 480}));
    EXPECT_EQ(Bits(Reference(c.right, c.centreY, c.w, c.h)), Bits({540, 480}));
    EXPECT_EQ(Bits(Reference((c.left + c.right) / 2, c.centreY, c.w, c.h)), Bits({270, 480}));
    if (c.above > 0) {
      EXPECT_EQ(Bits(Reference(c.left, c.above, c.w, c.h)), Bits({0, 960}));
    }
  }
  // A pixel of a 1080-pixel phone and its half on a 540-pixel one, bit for bit.
  for (float x : {0.1f, 333.3f, 1079.9f})
    EXPECT_EQ(Bits(Reference(x, x, 1080, 1920)), Bits(Reference(x / 2, x / 2, 540, 960))) << x;
}

TEST(FieldViewTest, ASampleThatNamesNoScreenIsOfTheCurrentOne) {
  AppInfo::SetScreenSize(1080, 1920);
  EXPECT_EQ(Bits(Reference(540, 1920, 0, 0)), Bits({270, 960}));
  EXPECT_EQ(FieldView::ShownWidthFactor(1080, 1920), 1.0f);
  EXPECT_EQ(FieldView::ShownWidthFactor(1000, 1400), 1.0f);
  EXPECT_EQ(FieldView::ShownWidthFactor(1536, 2048), 1.5f);
}

}  // namespace
}  // namespace korvane
