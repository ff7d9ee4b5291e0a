#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/render/offscreen_fixture.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace korvane {
namespace {

using testing::Near;
using testing::OffscreenTest;

// A screen canvas of one unit per pixel with one element of the given rectangle.
class CanvasRenderTest : public OffscreenTest {
 protected:
  CanvasRenderTest() {
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  }
  GameObject* Element(Vector2 position, Vector2 size) {
    GameObject* o = GameObject::Create("Element");
    o->transform().SetParent(&canvas->transform(), false);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
  }
  // Pixels in [x0, x1) × [y0, y1) (y up) whose colour is close to `c`.
  static int CountNear(const FrameCapture& f, Color c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += testing::Close(f.At(x, y), c, 0.1f) ? 1 : 0;
    return n;
  }
  GameObject* canvas;
};

TEST_F(CanvasRenderTest, TextIsDrawnInItsColourInsideItsRectangleOnly) {
  // Centre of the canvas is the centre of the screen: the element spans x 85..185, y 200..280.
  auto* text = Element({0, 0}, {100, 80})->AddComponent<Text>();
  text->SetText("88");
  text->fontSize = 60;
  text->color = {1, 1, 0};
  FrameCapture f = Render();
  EXPECT_GT(CountNear(f, {1, 1, 0}, 85, 200, 185, 280), 300);
  EXPECT_EQ(CountNear(f, {1, 1, 0}, 0, 0, kWidth, 195), 0);
  EXPECT_EQ(CountNear(f, {1, 1, 0}, 0, 285, kWidth, kHeight), 0);

  // Aligned to the upper left, the glyphs move into the rectangle's upper-left quarter.
  text->alignment = TextAnchor::UpperLeft;
  f = Render();
  EXPECT_GT(CountNear(f, {1, 1, 0}, 85, 240, 135, 280), 100);
  EXPECT_EQ(CountNear(f, {1, 1, 0}, 165, 200, 185, 280), 0);
}

TEST_F(CanvasRenderTest, OutlineSurroundsTheGlyphsInItsOwnColour) {
  auto* text = Element({0, 0}, {200, 100})->AddComponent<Text>();
  text->SetText("7");
  text->fontSize = 80;
  text->color = Color::White();
  text->outlineWidth = 3;
  text->outlineColor = {1, 0, 0};
  FrameCapture f = Render();
  EXPECT_GT(CountNear(f, {1, 0, 0}, 35, 190, 235, 290), 80);
  EXPECT_GT(CountNear(f, Color::White(), 35, 190, 235, 290), 150);
}

TEST_F(CanvasRenderTest, UnchangedTextIsNotRenderedAgain) {
  auto* text = Element({0, 0}, {200, 100})->AddComponent<Text>();
  text->SetText("12");
  Render();
  int renders = renderer->stats().textRenders;
  EXPECT_EQ(renders, 1);
  // Fades cost nothing: the string's opacity is applied when drawn.
  text->color = {1, 1, 1, 0.5f};
  Render();
  Render();
  EXPECT_EQ(renderer->stats().textRenders, renders);
  text->SetText("11");
  Render();
  EXPECT_EQ(renderer->stats().textRenders, renders + 1);
  // Going back to a string seen recently draws it from the cache.
  text->SetText("12");
  Render();
  EXPECT_EQ(renderer->stats().textRenders, renders + 1);
}

// A scene load trims the caches: what the new scene draws again (the same label) is not
// rendered anew, while a string no longer drawn goes and costs a render if it comes back.
TEST_F(CanvasRenderTest, ATrimKeepsStringsInUseAndDropsTheOthers) {
  auto* text = Element({0, 0}, {200, 100})->AddComponent<Text>();
  text->SetText("old");
  Render();
  text->SetText("kept");
  for (int i = 0; i < 200; ++i) Render();  // "old" unused for longer than a trim keeps
  const int renders = renderer->stats().textRenders;
  renderer->Trim();
  Render();
  EXPECT_EQ(renderer->stats().textRenders, renders) << "a string drawn up to the trim stays";
  text->SetText("old");
  Render();
  EXPECT_EQ(renderer->stats().textRenders, renders + 1) << "a string unused for long went";
}
// A longer language's words in a place made for shorter ones: drawn at the largest size that
// fits, found once.
TEST_F(CanvasRenderTest, ATextTooBigForItsRectangleShrinksToFitIt) {
  auto* text = Element({0, 0}, {200, 60})->AddComponent<Text>();
  text->SetText("TIPPEN ZUM SPIELEN");
  text->fontSize = 40;
  text->outlineWidth = 4;
  auto drawn = [&] {
    Render();
    EXPECT_EQ(renderer->textPlacements().size(), 1u);
    return renderer->textPlacements().at(0).box;
  };
  text->shrinkToFit = false;
  const Rect full = drawn();
  EXPECT_GT(full.width, 300) << "too wide as it stands";
  text->shrinkToFit = true;
  const Rect fitted = drawn();
  EXPECT_LE(fitted.width, 200);
  EXPECT_GT(fitted.width, 180) << "the largest size that fits, not just any";
  EXPECT_LT(fitted.height, full.height);
  EXPECT_GE(fitted.x, -100);
  const int renders = renderer->stats().textRenders;
  drawn();
  drawn();
  EXPECT_EQ(renderer->stats().textRenders, renders) << "the size is found once";

  // Wrapped, it takes lines until it would run out of the bottom, then shrinks.
  text->wrap = true;
  text->SetText("your coins kept piling up while you were away from the game");
  const Rect wrapped = drawn();
  EXPECT_LE(wrapped.width, 200);
  EXPECT_LE(wrapped.height, 60);
  EXPECT_GT(wrapped.height, 40) << "two lines at least";

  // A text that fits keeps its size.
  text->wrap = false;
  text->SetText("OK");
  const Rect small = drawn();
  text->shrinkToFit = false;
  EXPECT_EQ(drawn().height, small.height);
}

TEST_F(CanvasRenderTest, RichTextTagsAreLeftOutUnlessRichTextIsOff) {
  auto* text = Element({0, 0}, {260, 100})->AddComponent<Text>();
  text->fontSize = 40;
  text->SetText("<b>1</b>");
  FrameCapture tagged = Render();
  text->SetText("1");
  FrameCapture plain = Render();
  EXPECT_EQ(tagged.argb, plain.argb);
  text->richText = false;
  text->SetText("<b>1</b>");
  EXPECT_NE(Render().argb, plain.argb);
}

TEST_F(CanvasRenderTest, FilledImageShowsItsFillAmountFromTheLeft) {
  auto* bar = Element({0, 0}, {200, 20})->AddComponent<Image>();
  bar->color = {0, 1, 0};
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  FrameCapture f = Render();
  // The bar spans x 35..235: a quarter is 35..85.
  EXPECT_TRUE(Near(f.At(40, kHeight / 2), {0, 1, 0}));
  EXPECT_TRUE(Near(f.At(80, kHeight / 2), {0, 1, 0}));
  EXPECT_TRUE(Near(f.At(90, kHeight / 2), Color::Black()));
}

TEST_F(CanvasRenderTest, SlicedImageKeepsRoundCornersAtAnySize) {
  SpriteLibrary::Generate(kWidth, kHeight);
  auto* panel = Element({0, 0}, {240, 120})->AddComponent<Image>();
  panel->sprite = SpriteLibrary::Get("Panel");
  panel->type = Image::Type::Sliced;
  panel->color = {0, 0, 1};
  FrameCapture f = Render();
  // Spans x 15..255, y 180..300: the very corner is rounded off, the edges' middles are not.
  EXPECT_TRUE(Near(f.At(17, 182), Color::Black()));
  EXPECT_TRUE(Near(f.At(20, 240), {0, 0, 1}));
  EXPECT_TRUE(Near(f.At(135, 295), {0, 0, 1}));
  EXPECT_TRUE(Near(f.At(135, 240), {0, 0, 1}));
}

TEST_F(CanvasRenderTest, UiInTheWorldCountsInHundredthsOfAWorldUnit) {
  SpriteLibrary::Generate(kWidth, kHeight);
  // A block: its face an image without a rectangle (the sprite's 2 × 2 units), its number a
  // child text of 40 units, 0.4 world units high.
  GameObject* block = GameObject::Create("Block");
  block->transform().SetPosition({-2, 4, 0});
  auto* face = block->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("Tile");
  face->color = {0, 0, 1};
  GameObject* value = GameObject::Create("Value");
  value->transform().SetParent(&block->transform(), false);
  auto* number = value->AddComponent<Text>();
  number->SetText("7");
  number->fontSize = 40;
  FrameCapture f = Render();
  EXPECT_TRUE(Near(f.At(ScreenX(-2.8f), ScreenY(4.5f)), {0, 0, 1}));
  EXPECT_TRUE(Near(f.At(ScreenX(-3.2f), ScreenY(4)), Color::Black()));
  // 0.4 units at 25 pixels a unit: glyphs about 10 pixels high, white on the blue face.
  int x0 = ScreenX(-2.5f), x1 = ScreenX(-1.5f), y0 = ScreenY(3.5f), y1 = ScreenY(4.5f);
  int white = CountNear(f, Color::White(), x0, y0, x1, y1);
  EXPECT_GT(white, 10);
  EXPECT_LT(white, 120);
  // UI in the world never catches the pointer.
  EXPECT_EQ(renderer->drawList().HitTest({static_cast<float>(ScreenX(-2)), static_cast<float>(ScreenY(4))}), nullptr);
}

}  // namespace
}  // namespace korvane
