// The check that the interface reads on its own: a text over the field with nothing behind it
// fails, the same text on an opaque card passes, and the world's own numbers are not asked to.
#include "app/layer_check.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/render/offscreen_fixture.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace korvane {
namespace {

class LayerCheckTest : public testing::OffscreenTest {
 protected:
  LayerCheckTest() {
    SpriteLibrary::Generate(kWidth, kHeight);
    // A bright block of the field, four units across, at the screen's centre.
    GameObject* block = GameObject::Create("Block");
    block->transform().SetLocalScale({4, 4, 1});
    auto* sr = block->AddComponent<SpriteRenderer>();
    sr->sprite = SpriteLibrary::Get("Tile");
    sr->color = {0.17f, 0.91f, 1};
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  }
  GameObject* Element(const char* name, Vector2 size) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&canvas->transform(), false);
    o->AddComponent<RectTransform>()->sizeDelta = size;
    return o;
  }
  void Caption() {
    auto* text = Element("Caption", {200, 60})->AddComponent<Text>();
    text->SetText("SCORE");
    text->fontSize = 40;
  }
  std::vector<LayerDifference> Check() {
    std::string error;
    std::vector<LayerDifference> d = CheckLayers(kWidth, kHeight, error);
    EXPECT_EQ(error, "");
    return d;
  }
  GameObject* canvas;
};

TEST_F(LayerCheckTest, TextOverTheFieldShowsItThrough) {
  Caption();
  const std::vector<LayerDifference> d = Check();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "SCORE");
  EXPECT_GT(d[0].meanDifference, kLayerBound);
  // The glyphs' box, on the screen's centre line.
  EXPECT_LT(d[0].y, kHeight / 2);
  EXPECT_GT(d[0].y + d[0].height, kHeight / 2);
  EXPECT_NE(DescribeLayers(d).find("the field shows through; the worst text 'SCORE'"), std::string::npos);
}

TEST_F(LayerCheckTest, AnOpaqueCardHidesTheField) {
  auto* card = Element("Card", {240, 90})->AddComponent<Image>();
  card->color = {0.05f, 0.03f, 0.16f, 1};
  Caption();
  const std::vector<LayerDifference> d = Check();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_LE(d[0].meanDifference, 0.5);
  EXPECT_NE(DescribeLayers(d).find("reads on its own"), std::string::npos);
}

TEST_F(LayerCheckTest, TheWorldsOwnNumbersAreLeftOut) {
  // A block's number: a text in the world, not on a screen canvas.
  GameObject* number = GameObject::Create("Number");
  number->AddComponent<RectTransform>()->sizeDelta = {200, 100};
  auto* text = number->AddComponent<Text>();
  text->SetText("42");
  text->fontSize = 80;
  EXPECT_TRUE(Check().empty());
  EXPECT_EQ(DescribeLayers({}), "layers: no interface text on the screen");
}

}  // namespace
}  // namespace korvane
