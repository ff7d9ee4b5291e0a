// A selected skin on screen: the scene drawn offscreen, probed where the head and a body ball
// are.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "persistence/player_data_manager.h"
#include "platform/camera/camera.h"
#include "platform/render/offscreen_fixture.h"
#include "platform/render/renderer.h"
#include "scene/scene_fixture.h"
#include "shop/shop_manager.h"
#include "shop/skin.h"
#include "snake/ball.h"

namespace korvane {
namespace {

using testing::Near;

class SkinRenderTest : public SceneFixture {
 protected:
  static constexpr int kWidth = 270, kHeight = 480;
  SkinRenderTest() {
    parts.level = false;  // no block may cover the snake
    AppInfo::SetScreenSize(kWidth, kHeight);
    std::string error;
    renderer = Renderer::CreateOffscreen(kWidth, kHeight, error);
    if (!renderer) ADD_FAILURE() << error;
  }
  Color At(const Ball& ball, Vector3 offset) {
    renderer->RenderFrame();
    const FrameCapture f = renderer->Capture();
    const Vector3 p = Camera::main()->WorldToScreenPoint(ball.transform().position() + offset);
    return f.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  std::unique_ptr<Renderer> renderer;
};

TEST_F(SkinRenderTest, TheHeadAndTheBodyShowTheSelectedSkinsTints) {
  Build();
  // A skin whose head and body tints differ from the plain look's orange and white.
  int index = -1;
  for (size_t i = 1; i < ShopManager::Instance()->skins.size() && index < 0; ++i) {
    const Skin& s = *ShopManager::Instance()->skins[i];
    if (s.MainColorized && s.DefaultColorized && s.MainBall && s.MainBall->name() == "Ball" &&
        s.DefaultBall->name() == "Ball" && !s.withBodyParts)
      index = static_cast<int>(i);
  }
  ASSERT_GE(index, 1);
  PlayerDataManager::playerData->currentSkinIndex = index;
  engine.LoadScene("main");  // the shop restores the skin; the new snake wears it
  Frame(20);
  const Skin& skin = *ShopManager::Instance()->skins[static_cast<size_t>(index)];
  ASSERT_EQ(MainLoop::currentSkin, &skin);
  ASSERT_GE(paddle().BallCount(), 3);
  // Half-way down each ball: clear of the count above the head.
  EXPECT_TRUE(Near(At(head(), {0, -0.12f, 0}), skin.MainColor, 3.0f / 255));
  EXPECT_TRUE(Near(At(*paddle().balls[2], {0, -0.05f, 0}), skin.DefaultColor, 3.0f / 255));
}

}  // namespace
}  // namespace korvane
