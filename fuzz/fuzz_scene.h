#pragma once
// The scene "main" built headless in a fresh engine, as the game's headless run builds it,
// and played for a few frames at 60 a second, with the bot at the finger when asked, or as a
// caller plays them.
#include <functional>

#include "app/bot.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"
#include "scene/main_scene.h"

namespace korvane::fuzz {

// The scene on a `width` x `height` screen, its frames played by `play`. Throws TuningError as
// the scene's build does.
inline void RunMainScene(SceneTuning& tuning, int width, int height, const std::function<void(Engine&)>& play) {
  Prefs::Reload();
  Engine::ResetStatics();
  AppInfo::SetScreenSize(width, height);
  {
    Engine engine;
    AttachEngineLayers(engine);
    engine.RegisterScene("main", [&tuning] { BuildMainScene(tuning); });
    engine.LoadScene("main");
    play(engine);
  }
  Engine::ResetStatics();
}

inline void PlayMainScene(SceneTuning& tuning, int frames, bool withBot) {
  RunMainScene(tuning, 1080, 1920, [frames, withBot](Engine& engine) {
    Bot bot;
    for (int i = 0; i < frames; ++i) {
      engine.Frame(1.0f / 60.0f);
      if (withBot) bot.AfterFrame();
    }
  });
}

}  // namespace korvane::fuzz
