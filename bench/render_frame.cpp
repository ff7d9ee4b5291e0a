// One busy frame drawn by the software renderer at 540 × 960 and at 1080 × 1920: the sky, a snake of 100 balls,
// 40 blocks with outlined numbers, six of them flashing and two of those punched (drawn a
// little larger), a volley of 50 fire balls drawn as the game draws shots (a core 0.42 of a
// ball, an additive glow, an additive streak 0.25 units wide and about 7 long, far longer than
// the game's), the particles of two block breaks, four ball hits, two pops of lost balls and a
// confetti stream (about 120 alive), and a screen canvas with the score and a button. Goals: at
// most 2 ms a frame at 540 × 960, 6 ms at 1080 × 1920.
// KORVANE_BENCH_PNG=frame.png writes the last frame, to look at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scene/game_sprites.h"

namespace korvane {
namespace {

GameObject* Child(GameObject* parent, const char* name) {
  GameObject* o = GameObject::Create(name);
  if (parent) o->transform().SetParent(&parent->transform(), false);
  return o;
}

SpriteRenderer* Sprite(GameObject* o, const char* sprite, Color color, float scale) {
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = SpriteLibrary::Get(sprite);
  sr->color = color;
  o->transform().SetLocalScale({scale, scale, 1});
  return sr;
}

struct BusyScene {
  Material sky{"Sky"};
  Material glow{"Glow"};
  std::vector<GameObject*> fireBalls;

  BusyScene() {
    sky.SetColor(kSkyColor1, {0.35f, 0.2f, 0.6f});
    sky.SetColor(kSkyColor2, {0.05f, 0.05f, 0.2f});
    sky.SetFloat(kSkyExponent, 1.13f);
    RenderSettings::skybox = &sky;
    glow.blendMode = BlendMode::Additive;

    GameObject* eye = Child(nullptr, "Main Camera");
    eye->transform().SetPosition({0, 0, -10});
    eye->AddComponent<Camera>()->SetOrthographicSize(9.6f);

    // 40 blocks, 5 columns by 8 lines, each with its number.
    GameObject* level = Child(nullptr, "Level");
    for (int i = 0; i < 40; ++i) {
      GameObject* block = Child(level, "Block");
      block->transform().SetLocalPosition({-4.0f + 2.0f * static_cast<float>(i % 5), -7 + 2.0f * static_cast<float>(i / 5), 0});
      auto* face = block->AddComponent<Image>();
      face->sprite = SpriteLibrary::Get("Block");
      face->color = {0.9f, 0.3f + 0.015f * static_cast<float>(i), 0.2f};
      auto* number = Child(block, "Value")->AddComponent<Text>();
      number->SetText(std::to_string(1 + i * 7 % 60));
      number->fontSize = 70;
      number->outlineWidth = 4;
      if (i % 7 == 3) {  // a block under fire: its face flashes, and some are mid-punch
        if (i % 2 == 1) block->transform().SetLocalScale({1.06f, 1.06f, 1});
        GameObject* flash = Child(block, "Flash");
        flash->transform().SetAsFirstSibling();
        auto* over = flash->AddComponent<Image>();
        over->sprite = SpriteLibrary::Get("Block");
        over->material = &glow;
        over->color = {1, 1, 1, 0.4f};
      }
    }
    // The snake: 100 balls laid along a curve.
    GameObject* snake = Child(nullptr, "Snake");
    for (int i = 0; i < 100; ++i) {
      GameObject* ball = Child(snake, "Ball");
      float t = static_cast<float>(i) * 0.12f;
      ball->transform().SetLocalPosition({2.5f * std::sin(t), -8 + 0.3f * static_cast<float>(i) * 0.5f, 0});
      Sprite(ball, "Ball", {1, 0.6f, 0}, 1);
    }
    // 50 fire balls with streaks behind them, drawn under them.
    GameObject* volley = Child(nullptr, "FireBalls");
    for (int i = 0; i < 50; ++i) {
      GameObject* ball = Child(volley, "FireBall");
      ball->transform().SetLocalPosition({-5 + 0.2f * static_cast<float>(i), -6, 0});
      Sprite(ball, "Ball", {1, 0.3f, 0.4f}, 0.42f);
      GameObject* streak = Child(ball, "Trail");
      auto* trail = streak->AddComponent<TrailRenderer>();
      trail->startWidth = 0.25f;
      trail->sortingOrder = -1;
      trail->material = &glow;
      GameObject* halo = Child(ball, "Glow");
      SpriteRenderer* light = Sprite(halo, "ShotGlow", {1, 0.65f, 0.7f, 0.38f}, 1 / 0.42f);
      light->material = &glow;
      trail->colorGradient.SetKeys({{{1, 1, 1}, 0}, {{0, 0, 0, 0}, 1}}, {{1, 0}, {0, 1}});
      fireBalls.push_back(ball);
    }
    // Effects: bursts of block breaks and ball hits, repeating, and a stream of confetti.
    for (int i = 0; i < 9; ++i) {
      GameObject* fx = Child(nullptr, "Fx");
      fx->transform().SetPosition({-4.0f + 1.3f * static_cast<float>(i), 2.0f - 0.8f * static_cast<float>(i % 3), 0});
      auto* ps = fx->AddComponent<ParticleSystem>();
      ps->main.loop = true;
      ps->main.startColor = MinMaxColor(Color{1, 0.8f, 0.2f}, Color{1, 0.2f, 0.5f});
      if (i < 2) {  // block break
        ps->main.duration = 0.5f;
        ps->main.startLifetime = {0.4f, 0.6f};
        ps->main.startSpeed = {3, 6};
        ps->main.startSize = {0.2f, 0.35f};
        ps->main.gravityModifier = 1;
        ps->emission.bursts[0] = {0, 24};
      } else if (i < 6) {  // ball hit
        ps->main.duration = 0.3f;
        ps->main.startLifetime = 0.3f;
        ps->main.startSpeed = {2, 4};
        ps->main.startSize = 0.15f;
        ps->emission.bursts[0] = {0, 8};
      } else if (i >= 7) {  // the pop of a lost ball: a widening ring of light
        ps->sprite = SpriteLibrary::Get("Ring");
        ps->material = &glow;
        ps->main.duration = 0.4f;
        ps->main.startLifetime = 0.32f;
        ps->main.startSpeed = 0;
        ps->main.startSize = 0.7f;
        ps->endSizeFactor = 3.2f;
        ps->emission.bursts[0] = {0, 1};
      } else {  // confetti turn as they fall
        ps->sprite = SpriteLibrary::Get("Square");
        ps->main.startLifetime = 1;
        ps->main.startSpeed = {1, 3};
        ps->main.startSize = {0.2f, 0.3f};
        ps->main.gravityModifier = 0.3f;
        ps->main.angularVelocity = {-180, 180};
        ps->emission.rateOverTime = 40;
        ps->emission.burstCount = 0;
      }
    }
    // The overlay: score, a button with its icon.
    GameObject* canvas = Child(nullptr, "Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    GameObject* score = Child(canvas, "Score");
    auto* rt = score->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->anchoredPosition = {0, -120};
    rt->sizeDelta = {600, 160};
    auto* text = score->AddComponent<Text>();
    text->SetText("1234");
    text->fontSize = 120;
    GameObject* button = Child(canvas, "Options");
    auto* brt = button->AddComponent<RectTransform>();
    brt->anchorMin = brt->anchorMax = {1, 1};
    brt->anchoredPosition = {-100, -100};
    brt->sizeDelta = {140, 140};
    auto* bg = button->AddComponent<Image>();
    bg->sprite = SpriteLibrary::Get("RoundedRect");
    bg->type = Image::Type::Sliced;
    bg->color = {1, 1, 1, 0.8f};
    GameObject* icon = Child(button, "Icon");
    icon->AddComponent<RectTransform>()->sizeDelta = {90, 90};
    auto* ic = icon->AddComponent<Image>();
    ic->sprite = SpriteLibrary::Get("IconSettings");
    ic->color = {0.2f, 0.2f, 0.3f};
  }

  // The volley climbs 18 units a second and starts again at the bottom, so the trails change.
  void Advance(int frame) {
    for (size_t i = 0; i < fireBalls.size(); ++i) {
      Vector3 p = fireBalls[i]->transform().localPosition();
      int step = (frame * 3 + static_cast<int>(i) * 7) % 120;
      p.y = -6 + static_cast<float>(step) * 0.1f;
      // A ball back at the bottom is a new shot: its old streak goes, as the game clears it.
      if (step < 3) fireBalls[i]->transform().GetChild(0)->gameObject()->GetComponent<TrailRenderer>()->Clear();
      p.x = -5 + 0.2f * static_cast<float>(i) + 0.3f * std::sin(static_cast<float>(frame + static_cast<int>(i)) * 0.1f);
      fireBalls[i]->transform().SetLocalPosition(p);
    }
  }
};

void BM_RenderBusyFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
  AppInfo::SetScreenSize(width, height);
  RegisterGameSprites();
  Engine engine;
  BusyScene scene;
  SpriteLibrary::Generate(width, height);  // for the scene's camera and canvas
  std::string error;
  auto renderer = Renderer::CreateOffscreen(width, height, error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  int frame = 0;
  for (; frame < 60; ++frame) {  // warm-up: trails grow, particles fill, strings are cached
    scene.Advance(frame);
    engine.Frame(1.0f / 60);
    renderer->RenderFrame();
  }
  long long allocsBefore = HeapCounter::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Advance(frame++);
    engine.Frame(1.0f / 60);
    state.ResumeTiming();
    renderer->RenderFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(HeapCounter::Allocations() - allocsBefore) / static_cast<double>(frames);
  state.counters["draw_items"] = renderer->stats().items;
  if (const char* out = std::getenv("KORVANE_BENCH_PNG")) renderer->SavePng(out, error);
  RenderSettings::skybox.Reset();
}
BENCHMARK(BM_RenderBusyFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
