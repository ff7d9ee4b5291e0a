#include "platform/render/sprite_library.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/pictures.h"
#include "platform/render/shape_raster.h"
#include "platform/render/world_view.h"
#include "platform/ui/canvas_scaler.h"

namespace korvane::SpriteLibrary {
namespace {

struct Entry {
  Painter painter;
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Sprite> sprite;
  bool drawn = false;
};

struct Library {
  std::vector<Entry> entries;  // in order of registration
  std::vector<std::string_view> names;
  std::vector<std::string> warned;
  float worldPpu = 0;
  float uiPpu = 0;
};

// Never destroyed: sprites are engine objects, and the slot table they live in must outlast them.
Library& Lib() {
  static Library* lib = new Library;
  return *lib;
}

Entry* Find(std::string_view name) {
  for (Entry& e : Lib().entries)
    if (e.painter.name == name) return &e;
  return nullptr;
}

void Draw(Entry& e, float ppu) {
  const Painter& r = e.painter;
  // Rounded up, less a rounding error, so that art exactly 30 pixels at the screen's
  // density is 30 pixels (and copied without scaling), not 31.
  int pw = std::max(8, static_cast<int>(std::ceil(r.size.x * ppu - 1e-3f)));
  int ph = std::max(8, static_cast<int>(std::ceil(r.size.y * ppu - 1e-3f)));
  // Small art gets at least 8 pixels: keep the aspect and the density it implies.
  float density = std::max(static_cast<float>(pw) / r.size.x, static_cast<float>(ph) / r.size.y);
  pw = std::max(pw, static_cast<int>(std::lround(r.size.x * density)));
  ph = std::max(ph, static_cast<int>(std::lround(r.size.y * density)));
  // The rasterizer keeps one pixel clear at each edge for the anti-aliased rim.
  const float shortSide = static_cast<float>(std::min(pw, ph) - 2);
  Vector2 half{static_cast<float>(pw - 2) / shortSide, static_cast<float>(ph - 2) / shortSide};
  // The sprite's shape is laid out either way; its pixels only for a picture (painted at the
  // next Generate once one is drawn).
  const bool painted = Pictures::Drawn();
  if (painted) sdf::Rasterize(*e.texture, pw, ph, [&](Vector2 p) { return r.shape(p, half); }, r.soft);
  float b = std::min(r.border * density, static_cast<float>(std::min(pw, ph)) * 0.5f);
  Rect rect{0, 0, static_cast<float>(pw), static_cast<float>(ph)};
  e.sprite->Reshape(rect, density, {b, b, b, b});
  e.drawn = painted;
}

// What the screen shows a world unit and a canvas unit at.
float WorldDensity(Vector2 screen) { return WorldView::WorldToScreen(screen).ScaleY(); }
float UiDensity(Vector2 screen) {
  const CanvasScaler* scaler = Engine::HasCurrent() ? Engine::Current().FindObjectOfType<CanvasScaler>() : nullptr;
  return scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
}

}  // namespace

void Register(std::span<const Painter> painters) {
  Library& lib = Lib();
  for (const Painter& p : painters) {
    Entry* e = Find(p.name);
    // The same painter again (a scene built anew) keeps its art.
    if (e && e->painter.space == p.space && e->painter.size == p.size && e->painter.border == p.border &&
        e->painter.shape == p.shape && e->painter.soft == p.soft)
      continue;
    if (!e) {
      e = &lib.entries.emplace_back();
      lib.names.push_back(p.name);
      e->texture = std::make_unique<Texture>(std::string(p.name), 0, 0);
      e->sprite = std::make_unique<Sprite>(std::string(p.name), e->texture.get(), Rect{}, Vector2{0.5f, 0.5f});
    }
    e->painter = p;
    e->drawn = false;
  }
}

void Generate(int screenWidth, int screenHeight) {
  Library& lib = Lib();
  const Vector2 screen{static_cast<float>(std::max(1, screenWidth)), static_cast<float>(std::max(1, screenHeight))};
  const float world = WorldDensity(screen), ui = UiDensity(screen);
  if (!(world > 0) || !(ui > 0)) return;
  const bool same = world == lib.worldPpu && ui == lib.uiPpu;
  lib.worldPpu = world;
  lib.uiPpu = ui;
  for (Entry& e : lib.entries)
    if (!same || !e.drawn) Draw(e, e.painter.space == Space::World ? world : ui);
}

float WorldPixelsPerUnit() { return Lib().worldPpu; }
float UiPixelsPerUnit() { return Lib().uiPpu; }

Sprite* Get(std::string_view name) {
  Library& lib = Lib();
  if (Entry* e = Find(name)) return e->sprite.get();
  if (std::find(lib.warned.begin(), lib.warned.end(), name) == lib.warned.end()) {
    lib.warned.emplace_back(name);
    Log::Warning("no sprite named '" + std::string(name) + "'");
  }
  return nullptr;
}

Vector2 NominalSize(std::string_view name) {
  const Entry* e = Find(name);
  return e ? e->painter.size : Vector2{};
}

std::span<const std::string_view> Names() { return Lib().names; }

}  // namespace korvane::SpriteLibrary
