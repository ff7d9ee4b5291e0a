#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/offscreen_fixture.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/test_painters.h"
#include "platform/ui/canvas_scaler.h"

namespace korvane {
namespace {

using testing::Near;
using testing::OffscreenTest;

constexpr Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

class SpriteRenderTest : public OffscreenTest {
 protected:
  SpriteRenderTest() { SpriteLibrary::Generate(kWidth, kHeight); }

  SpriteRenderer* AddSprite(const char* name, Color color, Vector3 at, Transform* parent = nullptr,
                            const char* sprite = "Tile") {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(parent, false);
    o->transform().SetLocalPosition(at);
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = SpriteLibrary::Get(sprite);
    sr->color = color;
    return sr;
  }
};

TEST_F(SpriteRenderTest, SpriteLandsAtItsWorldToScreenPositionWithItsColourAndScale) {
  SpriteRenderer* ball = AddSprite("Ball", kGreen, {2, 3, 0}, nullptr, "Disc");
  FrameCapture frame = Render();
  EXPECT_TRUE(Near(frame.At(ScreenX(2), ScreenY(3)), kGreen));
  // The ball is 0.6 units across: 0.7 units out is outside it, until it is scaled up three times.
  EXPECT_TRUE(Near(frame.At(ScreenX(2.7f), ScreenY(3)), Color::Black()));
  ball->transform().SetLocalScale({3, 3, 1});
  EXPECT_TRUE(Near(Render().At(ScreenX(2.7f), ScreenY(3)), kGreen));
  // Through the main camera: looking at the ball from twice as close, the ball is at the
  // centre and twice as big, 30 pixels across.
  GameObject* eye = GameObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->transform().SetPosition({2, 3, -10});
  eye->AddComponent<Camera>()->SetOrthographicSize(4.8f);
  ball->transform().SetLocalScale({1, 1, 1});
  FrameCapture seen = Render();
  EXPECT_TRUE(Near(seen.At(kWidth / 2, kHeight / 2), kGreen));
  EXPECT_TRUE(Near(seen.At(kWidth / 2 + 12, kHeight / 2), kGreen));
  EXPECT_TRUE(Near(seen.At(kWidth / 2 + 18, kHeight / 2), Color::Black()));
}

// A weak device's tier: the frame drawn in fewer pixels and stretched over the screen, and a
// plain backdrop instead of the sky.
TEST_F(SpriteRenderTest, AReducedResolutionDrawsTheSameFrameInFewerPixels) {
  AddSprite("Block", kRed, {2, 3, 0});
  AddSprite("Ball", kGreen, {-2, -3, 0}, nullptr, "Ball");
  const FrameCapture full = Render();
  EXPECT_EQ(renderer->stats().pictureWidth, kWidth);
  struct Case {
    float divisor;
    int width, height;
  } const cases[] = {{2, 135, 240}, {2.5f, 108, 192}, {4, 67, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    RenderSettings::resolutionDivisor = c.divisor;
    const FrameCapture reduced = Render();
    EXPECT_EQ(renderer->stats().pictureWidth, c.width);
    EXPECT_EQ(renderer->stats().pictureHeight, c.height);
    ASSERT_EQ(reduced.width, kWidth);  // stretched over the whole output
    ASSERT_EQ(reduced.height, kHeight);
    for (auto [x, y] : {std::pair{2.0f, 3.0f}, std::pair{-2.0f, -3.0f}, std::pair{-3.0f, 4.0f}})
      EXPECT_TRUE(Near(reduced.At(ScreenX(x), ScreenY(y)), full.At(ScreenX(x), ScreenY(y)), 0.02f)) << x << ", " << y;
  }
  RenderSettings::resolutionDivisor = 1;
  Render();
  EXPECT_EQ(renderer->stats().pictureWidth, kWidth);
}

TEST_F(SpriteRenderTest, ZRotationTurnsTheSprite) {
  // A bar two units high and 0.3 wide: at a point one unit above its centre it shows only
  // while upright, and one unit to the side only once turned a quarter.
  SpriteRenderer* bar = AddSprite("Bar", kBlue, {0, 0, 0}, nullptr, "Stick");
  FrameCapture upright = Render();
  EXPECT_TRUE(Near(upright.At(ScreenX(0), ScreenY(0.8f)), kBlue));
  EXPECT_TRUE(Near(upright.At(ScreenX(0.8f), ScreenY(0)), Color::Black()));
  bar->transform().SetLocalEulerAngles({0, 0, 90});
  FrameCapture turned = Render();
  EXPECT_TRUE(Near(turned.At(ScreenX(0), ScreenY(0.8f)), Color::Black()));
  EXPECT_TRUE(Near(turned.At(ScreenX(0.8f), ScreenY(0)), kBlue));
}

TEST_F(SpriteRenderTest, ChildrenDrawAfterTheirParentAndSiblingsInOrder) {
  SpriteRenderer* parent = AddSprite("Parent", kRed, {0, 0, 0});
  AddSprite("Child", kGreen, {0, 0, 0}, &parent->transform());
  EXPECT_TRUE(Near(Render().At(ScreenX(0), ScreenY(0)), kGreen));

  // Siblings: the later one is on top; moving it first puts the other on top.
  SpriteRenderer* first = AddSprite("First", kRed, {3, 0, 0});
  SpriteRenderer* second = AddSprite("Second", kBlue, {3, 0, 0});
  first->transform().SetParent(&parent->transform(), true);
  second->transform().SetParent(&parent->transform(), true);
  EXPECT_TRUE(Near(Render().At(ScreenX(3), ScreenY(0)), kBlue));
  second->transform().SetAsFirstSibling();
  EXPECT_TRUE(Near(Render().At(ScreenX(3), ScreenY(0)), kRed));

  // A lower sortingOrder draws first, whatever the hierarchy says.
  first->sortingOrder = -1;
  EXPECT_TRUE(Near(Render().At(ScreenX(3), ScreenY(0)), kBlue));
}

TEST_F(SpriteRenderTest, InactiveOrDisabledRenderersAndMissingSpritesDrawNothing) {
  SpriteRenderer* a = AddSprite("A", kRed, {0, 0, 0});
  a->SetEnabled(false);
  SpriteRenderer* b = AddSprite("B", kRed, {0, 0, 0});
  b->gameObject()->SetActive(false);
  AddSprite("C", kRed, {0, 0, 0})->sprite = nullptr;
  EXPECT_TRUE(Near(Render().At(ScreenX(0), ScreenY(0)), Color::Black()));
}

// The art follows the camera: a view 10.8 units across a 540-pixel screen is 50 pixels a unit.
class SpriteLibraryTest : public ::testing::Test {
 protected:
  SpriteLibraryTest() {
    testing::RegisterTestPainters();
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<Camera>();
  }
  // The camera's view 10.8 units across a screen of this size.
  void Screen(int width, int height) {
    AppInfo::SetScreenSize(width, height);
    camera->SetOrthographicSize(10.8f * 0.5f * static_cast<float>(height) / static_cast<float>(width));
  }
  Engine engine;
  Camera* camera = nullptr;
};

TEST_F(SpriteLibraryTest, ArtIsDrawnAtTheCamerasDensityAndRedrawnIntoTheSameSprites) {
  Screen(540, 960);
  SpriteLibrary::Generate(540, 960);
  EXPECT_FLOAT_EQ(SpriteLibrary::WorldPixelsPerUnit(), 50);
  Sprite* disc = SpriteLibrary::Get("Disc");
  ASSERT_NE(disc, nullptr);
  // 0.6 units across is 30 pixels (not 31 from a rounding error, which would make every copy
  // a scaled one).
  EXPECT_EQ(disc->texture()->width(), 30);
  EXPECT_FLOAT_EQ(disc->worldSize().x, 0.6f);
  // Anti-aliased: the edge has partial alpha, the centre is opaque, the corner clear.
  const auto& px = disc->texture()->pixels();
  auto alpha = [&](int x, int y) { return px[static_cast<size_t>(y * 30 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(15, 15), 255);
  EXPECT_EQ(alpha(0, 0), 0);
  bool partial = false;
  for (int x = 0; x < 15; ++x) partial = partial || (alpha(x, 15) > 0 && alpha(x, 15) < 255);
  EXPECT_TRUE(partial);

  // The same densities again draw nothing; a camera twice as far out halves the art.
  const int revision = disc->texture()->revision();
  SpriteLibrary::Generate(540, 960);
  EXPECT_EQ(disc->texture()->revision(), revision);
  Screen(270, 480);
  SpriteLibrary::Generate(270, 480);
  EXPECT_EQ(SpriteLibrary::Get("Disc"), disc);
  EXPECT_EQ(disc->texture()->width(), 15);
  EXPECT_FLOAT_EQ(disc->worldSize().x, 0.6f);

  for (std::string_view name : SpriteLibrary::Names()) {
    Sprite* s = SpriteLibrary::Get(name);
    ASSERT_NE(s, nullptr) << name;
    uint8_t most = 0;
    for (size_t i = 3; i < s->texture()->pixels().size(); i += 4) most = std::max(most, s->texture()->pixels()[i]);
    EXPECT_GT(most, 200) << name << " is empty";
  }
  LogCapture log;
  EXPECT_EQ(SpriteLibrary::Get("NoSuchSprite"), nullptr);
  EXPECT_EQ(SpriteLibrary::Get("NoSuchSprite"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "NoSuchSprite"), 1);
}

TEST_F(SpriteLibraryTest, UiArtFollowsTheCanvasScaleAndANewPainterIsDrawnAtTheNextGenerate) {
  Screen(540, 960);
  auto* scaler = GameObject::Create("Canvas")->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 0.5f;
  SpriteLibrary::Generate(540, 960);
  EXPECT_FLOAT_EQ(SpriteLibrary::UiPixelsPerUnit(), 0.5f);
  EXPECT_EQ(SpriteLibrary::Get("Panel")->texture()->width(), 48);

  static constexpr SpriteLibrary::Painter kBar[] = {
      {"TestBar", SpriteLibrary::Space::World, {0.3f, 2}, 0, [](Vector2 p, Vector2 h) { return sdf::Box(p, h, 1); }}};
  SpriteLibrary::Register(kBar);
  Sprite* bar = SpriteLibrary::Get("TestBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->texture()->pixels().empty());
  SpriteLibrary::Generate(540, 960);
  EXPECT_EQ(bar->texture()->width(), 15);
  EXPECT_EQ(bar->texture()->height(), 100);
}

}  // namespace
}  // namespace korvane
