#pragma once
// Art for the renderer's tests: the engine has none of its own.
#include <array>

#include "platform/render/shape_raster.h"
#include "platform/render/sprite_library.h"

namespace korvane::testing {

// "Disc": 0.6 world units across. "Tile": a 2 × 2 world-unit rounded square. "Stick": 0.3 by
// 2 world units. "Panel": a 96-unit UI rounded square that keeps 40 units at its corners when
// sliced.
inline void RegisterTestPainters() {
  using Space = SpriteLibrary::Space;
  static constexpr std::array<SpriteLibrary::Painter, 4> kPainters{{
      {"Disc", Space::World, {0.6f, 0.6f}, 0, [](Vector2 p, Vector2) { return sdf::Circle(p, 1); }},
      {"Tile", Space::World, {2, 2}, 0, [](Vector2 p, Vector2) { return sdf::Box(p, {1, 1}, 0.24f); }},
      {"Stick", Space::World, {0.3f, 2}, 0, [](Vector2 p, Vector2 h) { return sdf::Box(p, h, 1); }},
      {"Panel", Space::Ui, {96, 96}, 40, [](Vector2 p, Vector2) { return sdf::Box(p, {1, 1}, 0.66f); }},
  }};
  SpriteLibrary::Register(kPainters);
}

}  // namespace korvane::testing
