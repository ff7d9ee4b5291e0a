/*
 * Builds small canvases, runs them through a draw list and compares where the images land on the
 * screen. The tests change fields of the layout components and then build the list again, so each
 * check sees the full path from anchors, groups and scaler to pixels. Screen y grows upwards, so a
 * top edge has the larger y. The scale factor is also tested alone, since it depends only on the
 * scaler's fields and the screen size passed in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/draw_list.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/vertical_layout_group.h"

namespace korvane {
namespace {

// Corners on the screen of the first drawn image.
struct ScreenRect {
  // The first pair is the lower left corner and the second the upper right.
  float x0, y0, x1, y1;
};

class CanvasLayoutTest : public ::testing::Test {
 protected:
  GameObject* MakeCanvas(Vector2 reference, float match) {
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    auto* scaler = c->AddComponent<CanvasScaler>();
    scaler->referenceResolution = reference;
    scaler->matchWidthOrHeight = match;
    return c;
  }
  // The image is what makes the element appear in the draw list; without it there would be no item
  // to measure.
  static RectTransform* AddElement(GameObject* parent) {
    GameObject* o = GameObject::Create("Element");
    o->transform().SetParent(&parent->transform(), false);
    o->AddComponent<Image>();
    return o->AddComponent<RectTransform>();
  }
  // The index counts drawn items: a parent comes before its children, and siblings follow in the
  // order they were added. An index beyond the list throws instead of reading past its end.
  ScreenRect Layout(Vector2 screen, int index = 0) {
    AppInfo::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    // The list is built afresh on each call, so changes made to the components since the last call
    // take effect. The screen size set above and the one passed here must agree.
    list.Build(screen);
    const DrawItem& item = list.items().at(static_cast<size_t>(index));
    // The item's rectangle is in canvas units, and the transform turns it into pixels. Two
    // opposite corners are enough because nothing here is rotated.
    Vector2 a = item.toScreen.Apply({item.rect.x, item.rect.y});
    Vector2 b = item.toScreen.Apply({item.rect.xMax(), item.rect.yMax()});
    return {a.x, a.y, b.x, b.y};
  }
  Engine engine;
  DrawList list;
};

struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  ScreenRect onPhone;  // 1080 × 1920 with a 1080 × 1920 reference: canvas units are pixels
};

TEST_F(CanvasLayoutTest, AnchorsPivotPositionAndSizePlaceTheElement) {
  // On each axis the size is the anchor span times the parent's size, plus sizeDelta; the pivot
  // point sits at the anchor plus anchoredPosition. For the top right corner, the right edge is
  // 1080 − 20 = 1060 and the left one 1060 − 150 = 910. For the inset band, the width is 1080 − 40
  // = 1040, centred on 540, so it starts at 20.
  const AnchorCase cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 640, 1010}},
      {"centre, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {540, 860, 740, 960}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {150, 150}, {910, 1750, 1060, 1900}},
      {"bottom left, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 30}, {100, 50}, {10, 30, 110, 80}},
      {"stretched full screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
      {"stretched top band, inset", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 200}, {20, 1720, 1060, 1920}},
  };
  GameObject* canvas = MakeCanvas({1080, 1920}, 0);
  RectTransform* rt = AddElement(canvas);
  for (const AnchorCase& c : cases) {
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    ScreenRect r = Layout({1080, 1920});
    EXPECT_NEAR(r.x0, c.onPhone.x0, 1e-3f) << c.name;
    EXPECT_NEAR(r.y0, c.onPhone.y0, 1e-3f) << c.name;
    EXPECT_NEAR(r.x1, c.onPhone.x1, 1e-3f) << c.name;
    EXPECT_NEAR(r.y1, c.onPhone.y1, 1e-3f) << c.name;
    // On a screen of half the size everything is half as big, in the same places.
    ScreenRect h = Layout({540, 960});
    EXPECT_NEAR(h.x0, c.onPhone.x0 / 2, 1e-3f) << c.name;
    EXPECT_NEAR(h.y1, c.onPhone.y1 / 2, 1e-3f) << c.name;
  }
  // A switched-off canvas shows nothing of its tree.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  list.Build({1080, 1920});
  EXPECT_TRUE(list.items().empty());
}

struct ScalerCase {
  const char* name;
  Vector2 screen, reference;
  float match;
  CanvasScaler::ScreenMatchMode mode;
  float factor;
};

TEST(CanvasScalerTest, ScaleFactorBlendsWidthAndHeightMatches) {
  using M = CanvasScaler::ScreenMatchMode;
  // The blend multiplies powers of the two ratios instead of averaging them, so opposite changes
  // cancel: twice the width and half the height give √(2 × 0.5) = 1, where an average would give
  // 1.25. A screen of size zero gives 1, which keeps the factor usable before the size is known.
  const ScalerCase cases[] = {
      {"phone at its reference", {1080, 1920}, {1080, 1920}, 0, M::MatchWidthOrHeight, 1},
      {"half-size phone", {540, 960}, {1080, 1920}, 0.5f, M::MatchWidthOrHeight, 0.5f},
      {"tablet, its own reference / 1.5, even blend", {1536, 2048}, {1024, 2048 / 1.5f}, 0.5f, M::MatchWidthOrHeight, 1.5f},
      {"tablet on the phone reference, width", {1536, 2048}, {1080, 1920}, 0, M::MatchWidthOrHeight, 1536 / 1080.0f},
      {"tablet on the phone reference, height", {1536, 2048}, {1080, 1920}, 1, M::MatchWidthOrHeight, 2048 / 1920.0f},
      {"tablet on the phone reference, even blend", {1536, 2048}, {1080, 1920}, 0.5f, M::MatchWidthOrHeight,
       std::sqrt(1536 / 1080.0f * (2048 / 1920.0f))},
      {"twice as wide, half as high, even blend", {2160, 960}, {1080, 1920}, 0.5f, M::MatchWidthOrHeight, 1},
      {"match beyond 1 counts as 1", {1536, 2048}, {1080, 1920}, 3, M::MatchWidthOrHeight, 2048 / 1920.0f},
      {"expand: the smaller ratio", {1536, 2048}, {1080, 1920}, 0, M::Expand, 2048 / 1920.0f},
      {"shrink: the larger ratio", {1536, 2048}, {1080, 1920}, 0, M::Shrink, 1536 / 1080.0f},
      {"no screen yet", {0, 0}, {1080, 1920}, 0.5f, M::MatchWidthOrHeight, 1},
  };
  CanvasScaler scaler;
  for (const ScalerCase& c : cases) {
    scaler.referenceResolution = c.reference;
    scaler.matchWidthOrHeight = c.match;
    scaler.screenMatchMode = c.mode;
    EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.factor, 1e-5f) << c.name;
  }
  // In this mode the screen and the reference play no part, and the set factor comes back
  // unchanged.
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2;
  EXPECT_EQ(scaler.ScaleFactorFor({1536, 2048}), 2);
}

TEST_F(CanvasLayoutTest, TabletCanvasIsTheScreenInReferenceUnits) {
  // The wide-screen set-up: reference (1536 / 1.5, 2048 / 1.5), match 0.5.
  GameObject* canvas = MakeCanvas({1536 / 1.5f, 2048 / 1.5f}, 0.5f);
  RectTransform* full = AddElement(canvas);
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  RectTransform* badge = AddElement(canvas);
  // With anchors and pivot all in the top right corner, the badge grows left and down from the
  // corner of the screen.
  badge->anchorMin = badge->anchorMax = badge->pivot = {1, 1};
  badge->sizeDelta = {100, 100};
  ScreenRect r = Layout({1536, 2048});
  EXPECT_NEAR(r.x1, 1536, 1e-2f);
  EXPECT_NEAR(r.y1, 2048, 1e-2f);
  // Read before the transform to the screen, so this is the size in canvas units: 1536 / 1.5 =
  // 1024.
  EXPECT_NEAR(list.items()[0].rect.width, 1024, 1e-2f);
  EXPECT_NEAR(list.items()[0].rect.height, 2048 / 1.5f, 1e-2f);
  ScreenRect b = Layout({1536, 2048}, 1);
  EXPECT_NEAR(b.x0, 1536 - 150, 1e-2f);  // 100 units at 1.5 pixels each
  EXPECT_NEAR(b.y0, 2048 - 150, 1e-2f);
}

TEST_F(CanvasLayoutTest, VerticalLayoutStacksChildrenFromTheTopInsideThePadding) {
  GameObject* canvas = MakeCanvas({1080, 1920}, 0);
  RectTransform* box = AddElement(canvas);
  box->sizeDelta = {300, 400};  // spans x 390..690, y 760..1160
  auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, which leaves an inner width of 300 − 10 − 20 = 270.
  group->padding = {10, 20, 30, 0};
  group->spacing = 5;
  group->childAlignment = TextAnchor::UpperCenter;
  RectTransform* first = AddElement(box->gameObject());
  first->sizeDelta = {100, 50};
  first->anchoredPosition = {999, 999};  // not used while the group places it
  RectTransform* second = AddElement(box->gameObject());
  second->sizeDelta = {200, 60};
  GameObject* hidden = AddElement(box->gameObject())->gameObject();
  // A switched-off child takes no place in the stack and no share of the free height, so the sums
  // below count two children.
  hidden->SetActive(false);

  // Inner width 270 from x 400; the first child 100 wide centred in it, below 30 of padding.
  ScreenRect a = Layout({1080, 1920}, 1);
  // Centred in the inner width: (270 − 100) / 2 = 85 for the first child, and (270 − 200) / 2 = 35
  // for the second.
  EXPECT_NEAR(a.x0, 400 + 85, 1e-3f);
  EXPECT_NEAR(a.y1, 1160 - 30, 1e-3f);
  EXPECT_NEAR(a.y0, 1160 - 80, 1e-3f);
  ScreenRect b = Layout({1080, 1920}, 2);
  EXPECT_NEAR(b.x0, 400 + 35, 1e-3f);
  // The second child starts below the top padding, the first child and the spacing: 30 + 50 + 5 =
  // 85.
  EXPECT_NEAR(b.y1, 1160 - 85, 1e-3f);

  // A negative top padding starts the stack above the rectangle.
  group->padding.top = -84;
  EXPECT_NEAR(Layout({1080, 1920}, 1).y1, 1160 + 84, 1e-3f);

  // Controlled, force-expanded widths fill the inner width; expanded heights share the rest.
  group->padding = {};
  group->childControlWidth = group->childControlHeight = group->childForceExpandHeight = true;
  group->spacing = 0;
  ScreenRect c = Layout({1080, 1920}, 1);
  EXPECT_NEAR(c.x1 - c.x0, 300, 1e-3f);
  // The heights 50 and 60 leave 290 of the 400 free. Each child gets half of that on top of its
  // own height, so the first is 50 + 145 = 195 high.
  EXPECT_NEAR(c.y1 - c.y0, 50 + (400 - 110) / 2.0f, 1e-3f);
}

}  // namespace
}  // namespace korvane
