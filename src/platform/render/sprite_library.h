#pragma once
// The game's built-in art, drawn at start-up for the screen at hand (no image files): world
// sprites (ball, block, bar, mixer paddle, star, ball pickup, particle dots) and UI sprites
// (panels, buttons, menu icons). Each is white with anti-aliased edges, tinted where drawn.
//
// World sprites have a nominal size in world units at unit scale (a block is one 2 × 2 grid
// cell, a ball 0.6 units across, the snake's ball); UI sprites have a nominal size in canvas units of a
// 1080 × 1920 reference canvas, which sliced images keep at their corners. Pixels are
// drawn at the density the screen shows them at, so nothing is magnified.
#include <span>
#include <string_view>

#include "platform/render/sprite.h"

namespace korvane::SpriteLibrary {

// Draws (or redraws, into the same sprite objects) every sprite for a screen of this size:
// world art for a view 10.8 units across, UI art for a canvas scaled to the screen's width.
void Generate(int screenWidth, int screenHeight);
// The densities used by the last Generate; 0 before the first.
float WorldPixelsPerUnit();
float UiPixelsPerUnit();

// A sprite by name; null, with one warning per name, when there is none. Generates for the
// current screen size first if nothing has been generated yet.
Sprite* Get(std::string_view name);
std::span<const std::string_view> Names();

}  // namespace korvane::SpriteLibrary
