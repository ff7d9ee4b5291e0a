#pragma once
// A scene drawn offscreen with the software renderer: 270 × 480 pixels (a phone's shape),
// seen by a camera with the world origin at the centre and 10.8 world units across, so 25
// pixels per unit. A test's own camera tagged "MainCamera" takes its place.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/sky.h"
#include "platform/render/test_painters.h"
#include "platform/render/world_view.h"

namespace korvane::testing {

class OffscreenTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 480;
  static constexpr float kPixelsPerUnit = kWidth / 10.8f;

  OffscreenTest() {
    AppInfo::SetScreenSize(kWidth, kHeight);
    WorldView::SetProvider({});
    RenderSettings::skybox.Reset();
    RenderSettings::background = Color::Black();
    RenderSettings::ResetTierSettings();
    RegisterTestPainters();
    GameObject* eye = GameObject::Create("Test Camera");
    eye->transform().SetPosition({0, 0, -10});
    eye->AddComponent<Camera>()->SetOrthographicSize(kHeight * 0.5f / kPixelsPerUnit);
    std::string error;
    renderer = Renderer::CreateOffscreen(kWidth, kHeight, error);
    if (!renderer) ADD_FAILURE() << error;
  }
  ~OffscreenTest() override {
    RenderSettings::skybox.Reset();
    RenderSettings::ResetTierSettings();
  }

  FrameCapture Render() {
    renderer->RenderFrame();
    return renderer->Capture();
  }
  // Where a world point lands, in whole pixels.
  static int ScreenX(float worldX) { return static_cast<int>(kWidth / 2 + worldX * kPixelsPerUnit); }
  static int ScreenY(float worldY) { return static_cast<int>(kHeight / 2 + worldY * kPixelsPerUnit); }

  Engine engine;
  std::unique_ptr<Renderer> renderer;
};

inline bool Close(Color a, Color b, float tolerance) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

// Channels within one step of 8 bits.
inline ::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 1.5f / 255) {
  if (!Close(actual, expected, tolerance))
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << "), wanted (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace korvane::testing
