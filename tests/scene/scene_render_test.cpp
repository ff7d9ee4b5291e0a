// The scene "main" drawn offscreen, checked by pixel probes: what the player should see is
// where the game's state says it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level/block.h"
#include "level/block_color_manager.h"
#include "level/level_factories.h"
#include "platform/camera/camera.h"
#include "platform/render/offscreen_fixture.h"
#include "platform/render/renderer.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_library.h"
#include "scene/scene_fixture.h"
#include "session/score_manager.h"
#include "session/tutorial_progress.h"
#include "snake/ball.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"

namespace korvane {
namespace {

using testing::Near;

class SceneRenderTest : public SceneFixture {
 protected:
  // A small phone screen keeps the software renderer quick.
  static constexpr int kWidth = 270, kHeight = 480;
  SceneRenderTest() {
    AppInfo::SetScreenSize(kWidth, kHeight);
    std::string error;
    renderer = Renderer::CreateOffscreen(kWidth, kHeight, error);
    if (!renderer) ADD_FAILURE() << error;
  }
  FrameCapture Render() {
    renderer->RenderFrame();
    return renderer->Capture();
  }
  static Vector3 OnScreen(Vector3 world) { return Camera::main()->WorldToScreenPoint(world); }
  // A run under way: the start screen faded out, the overlay faded in. A player past the
  // first run's tutorial, whose hints would cover the field.
  void StartRun() {
    Prefs::SetInt(TutorialProgress::Key, 1);
    Build();
    loop().StartGame();
    Frame(130);
  }
  // Pixels brighter than the sky anywhere in it, within a box of the screen.
  static int BrightPixels(const FrameCapture& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Color c = f.At(x, y); c.r > 0.85f && c.g > 0.85f && c.b > 0.85f) ++n;
    return n;
  }

  std::unique_ptr<Renderer> renderer;
};

TEST_F(SceneRenderTest, TheSkysTopAndBottomRowsFollowItsMaterial) {
  StartRun();
  Material* sky = RenderSettings::skybox.Get();
  ASSERT_NE(sky, nullptr) << "the scene sets up its sky";
  // The left edge: the blocks' columns leave a margin there.
  FrameCapture f = Render();
  EXPECT_TRUE(Near(f.At(1, kHeight - 1), sky->GetColor(kSkyColor1), 3.0f / 255));
  EXPECT_TRUE(Near(f.At(1, 0), sky->GetColor(kSkyColor2), 3.0f / 255));
  const Color top = sky->GetColor(kSkyColor1), bottom = sky->GetColor(kSkyColor2);
  sky->SetColor(kSkyColor1, {0.9f, 0.2f, 0.1f, 1});
  sky->SetColor(kSkyColor2, {0.1f, 0.8f, 0.3f, 1});
  FrameCapture changed = Render();
  sky->SetColor(kSkyColor1, top);
  sky->SetColor(kSkyColor2, bottom);
  EXPECT_TRUE(Near(changed.At(1, kHeight - 1), {0.9f, 0.2f, 0.1f, 1}, 3.0f / 255));
  EXPECT_TRUE(Near(changed.At(1, 0), {0.1f, 0.8f, 0.3f, 1}, 3.0f / 255));
}

// The scene draws its own art once its camera fits the corridor: 270 pixels for 10.8 units
// (the tuned width), 25 a unit, so a 0.6-unit ball is 15 pixels and copied without scaling.
TEST_F(SceneRenderTest, TheArtIsDrawnForTheCamerasDensity) {
  Build();
  const auto* adapt = engine.FindObjectOfType<CameraAdaptSizeToKeepSameWidth>();
  ASSERT_NE(adapt, nullptr);
  const float width = adapt->width;
  EXPECT_FLOAT_EQ(SpriteLibrary::WorldPixelsPerUnit(), kWidth / width);
  const Sprite* ball = SpriteLibrary::Get("Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->texture()->width(), 15);
  EXPECT_FLOAT_EQ(SpriteLibrary::UiPixelsPerUnit(), kWidth / 1080.0f);
}

TEST_F(SceneRenderTest, TheHeadIsDrawnInItsColourWhereTheCameraShowsIt) {
  StartRun();
  Ball& ball = head();
  Vector3 at = OnScreen(ball.transform().position());
  ASSERT_GT(at.y, 0);
  ASSERT_LT(at.y, kHeight);
  // Half-way down the ball: clear of the count above it.
  Vector3 low = OnScreen(ball.transform().position() - Vector3{0, 0.15f, 0});
  EXPECT_TRUE(Near(Render().At(static_cast<int>(low.x), static_cast<int>(low.y)), ball.img->color, 3.0f / 255));
}

TEST_F(SceneRenderTest, ABlocksFaceHasTheColourOfItsValue) {
  StartRun();
  // Climb until a block is in view below the score.
  const Block* seen = nullptr;
  for (int i = 0; i < 600 && !seen; ++i) {
    Frame();
    for (const GameObject* child : BlockFactory::Instance()->container->children())
      if (const Block* b = child->GetComponent<Block>(); b && child->activeInHierarchy()) {
        Vector3 p = OnScreen(b->transform().position());
        if (p.y > kHeight * 0.3f && p.y < kHeight * 0.7f) seen = b;
      }
  }
  ASSERT_NE(seen, nullptr);
  // A corner of the face, clear of the number.
  Vector3 corner = OnScreen(seen->transform().position() + Vector3{0.65f, 0.65f, 0});
  Color expected = BlockColorManager::Instance()->GetBlockColor(seen->Value());
  EXPECT_TRUE(Near(Render().At(static_cast<int>(corner.x), static_cast<int>(corner.y)), expected, 3.0f / 255))
      << "value " << seen->Value();
}

TEST_F(SceneRenderTest, TheScoreIsDrawnAtTheTopOfARun) {
  StartRun();
  ScoreManager& score = *ScoreManager::Instance();
  score.showScore(false);
  FrameCapture hidden = Render();
  score.showScore(true);
  FrameCapture shown = Render();
  const int x0 = kWidth / 2 - 40, x1 = kWidth / 2 + 40, y0 = kHeight - 70, y1 = kHeight - 15;
  // The same frame with and without the label: a block's number may pass behind it.
  EXPECT_GT(BrightPixels(shown, x0, y0, x1, y1) - BrightPixels(hidden, x0, y0, x1, y1), 40)
      << "the white digits of the score";
}

}  // namespace
}  // namespace korvane
