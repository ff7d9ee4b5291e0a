#pragma once
// Drawing straight into the pixels of SDL's software renderer. SDL blends an unscaled copy at
// about 1.4 ns a pixel and an additive one several times slower, one pixel at a time; these
// blend four at a time, copy runs of opaque pixels and skip clear ones, which is what most of
// the game's art is (a block's face, a ball's disc, the clear corners around them). Pixels are
// ARGB8888, straight alpha, as SDL keeps them.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/render/material.h"

namespace korvane {

// A texture's pixels as drawn here, kept beside the SDL texture (its user data).
struct SoftImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // rows from the top
  // Per row, the pixels [begin, end) that are not clear, and within them the longest run of
  // opaque ones [opaqueBegin, opaqueEnd): copied without blending.
  struct Span {
    int begin = 0, end = 0, opaqueBegin = 0, opaqueEnd = 0;
  };
  std::vector<Span> rows;
  SoftImage(int w, int h, std::vector<uint32_t> pixels);
};

// A static texture of `argb` (width × height, rows from the top) that also keeps its pixels (the
// vector itself) for drawing straight into a surface; destroy it with DestroySoftTexture.
SDL_Texture* CreateSoftTexture(SDL_Renderer* renderer, int width, int height, std::vector<uint32_t> argb);
// Same, from a surface of any format (a rendered string); frees the surface.
SDL_Texture* CreateSoftTexture(SDL_Renderer* renderer, SDL_Surface* surface);
void DestroySoftTexture(SDL_Texture* texture);
// The pixels kept with a texture made by CreateSoftTexture; null for any other.
const SoftImage* SoftImageOf(SDL_Texture* texture);

// A surface to draw into, clipped to `clip` (in its pixels).
struct SoftTarget {
  SDL_Surface* surface = nullptr;
  SDL_Rect clip{};
  explicit operator bool() const { return surface != nullptr; }
};

// Copies `src` (a rectangle of `image`) into `dst`, its colours multiplied by `mod` (alpha too),
// blended over what lies below, or added to it. A copy of another size takes the nearest texel,
// as SDL's software renderer does; `flipX`/`flipY` mirror it.
void SoftCopy(const SoftTarget& target, const SoftImage& image, SDL_Rect src, SDL_Rect dst, SDL_Color mod,
              BlendMode blend, bool flipX = false, bool flipY = false);
// A rectangle of `color` over what lies below, or added to it.
void SoftFill(const SoftTarget& target, SDL_Rect rect, SDL_Color color, BlendMode blend);
// Textured triangles (indices in threes), each pixel whose centre lies inside filtered from the
// four nearest texels: a turned card gets soft edges from its art's clear rim, not steps.
void SoftGeometry(const SoftTarget& target, const SoftImage& image, const std::vector<SDL_Vertex>& vertices,
                  const std::vector<int>& indices, BlendMode blend);
// Fills each row with its colour (`rowColours[0]` the top row), opaque.
void SoftRows(const SoftTarget& target, const std::vector<uint32_t>& rowColours);

}  // namespace korvane
