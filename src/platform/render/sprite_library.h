#pragma once
// Art drawn at start-up for the screen at hand (no image files). The game registers its
// painters (a name, a nominal size and a shape); the library draws each white with
// anti-aliased edges, to be tinted where drawn, at the density the screen shows it at, so
// nothing is magnified.
//
// World art has a nominal size in world units at unit scale and is drawn at the main camera's
// pixels per unit; UI art has a nominal size in canvas units and is drawn at the scene's
// canvas scale, and sliced images keep its border at their corners.
#include <span>
#include <string_view>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace korvane::SpriteLibrary {

enum class Space { World, Ui };

// One piece of art. `shape` is a signed distance (negative inside) over a space whose shorter
// side spans [-1, 1]; `half` is that space's half size, (1, h) or (w, 1). `border` (in the
// art's units) is kept when sliced; `soft` art fades out over its whole radius.
struct Painter {
  std::string_view name;
  Space space;
  Vector2 size;
  float border;
  float (*shape)(Vector2 p, Vector2 half);
  bool soft = false;
};

// Adds painters; one with the name of a registered painter replaces it. The names must outlive
// the library (string literals). Their sprites exist at once and are drawn at the next Generate.
void Register(std::span<const Painter> painters);

// Draws (or redraws, into the same sprite objects) every registered painter for a screen of
// this size: world art at the pixels per unit of WorldView (the main camera), UI art at the
// scale of the first canvas scaler in the scene (one pixel per unit without one). Does nothing
// when the densities are those of the last drawing and nothing new was registered. The sprites
// take their sizes here; their pixels are painted when first read (the first frame that shows
// one, a picture written), so a start paints only what it shows and a headless run nothing.
void Generate(int screenWidth, int screenHeight);
// The densities used by the last Generate; 0 before the first.
float WorldPixelsPerUnit();
float UiPixelsPerUnit();

// A sprite by name, drawn or to be drawn by the next Generate; null, with one warning per
// name, when no painter has the name.
Sprite* Get(std::string_view name);
// The nominal size a painter was registered with (world or canvas units); zero for an unknown
// name.
Vector2 NominalSize(std::string_view name);
// The registered names, in order of registration.
std::span<const std::string_view> Names();

}  // namespace korvane::SpriteLibrary
