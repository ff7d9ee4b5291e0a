#pragma once
// The scene "main", built in process with the engine layers attached, in its own persistent
// data directory, on a 1080 × 1920 screen, driven at 60 frames a second. Tests that must not
// meet a block leave the level out (parts.level = false) before they build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"
#include "platform/input/input.h"
#include "scene/main_scene.h"
#include "session/main_loop.h"
#include "snake/paddle.h"
#include "support/temp_data_dir.h"

namespace korvane {

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() {
    AppInfo::SetScreenSize(1080, 1920);
    AttachEngineLayers(engine);
    engine.RegisterScene("main", [this] { BuildMainScene(tuning, parts); });
  }

  // Loads the scene; its first frame builds it and launches the snake.
  void Build() {
    engine.LoadScene("main");
    Frame();
  }
  void Frame(int frames = 1, float seconds = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine.Frame(seconds);
  }
  MainLoop& loop() { return *MainLoop::Instance(); }
  Paddle& paddle() { return *Paddle::Instance(); }
  Ball& head() { return *paddle().MainBall(); }

  SceneParts parts;
  Engine engine;
  test::TempDataDir data;  // after the engine: made after it, removed before it goes
  const std::filesystem::path& dataDir = data.dir;
  SceneTuning tuning = SceneTuning::Load(DefaultDataDir());
};

}  // namespace korvane
