#pragma once
// Art drawn from signed distance functions: each shape says how far a point lies from its
// edge (negative inside), and the rasterizer turns that distance, measured in pixels, into
// an anti-aliased coverage. Resolution-independent, so sprites can be drawn for any screen.
#include <functional>
#include <span>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace korvane::sdf {

// Shape space: y up, the shorter side of the texture, less one pixel at each end for the
// anti-aliased edge, spans [-1, 1].
using Shape = std::function<float(Vector2)>;

float Circle(Vector2 p, float radius);
// A box of half size `half` whose corners are rounded by `radius` (inside the half size).
float Box(Vector2 p, Vector2 half, float radius);
// A capsule around the segment ab.
float Segment(Vector2 p, Vector2 a, Vector2 b, float radius);
// A closed polygon, either winding.
float Polygon(Vector2 p, std::span<const Vector2> vertices);
// A heart filling about [-1, 1] × [-0.95, 0.9].
float Heart(Vector2 p);
// A ring of the given thickness whose centre line has the given radius.
inline float Ring(Vector2 p, float radius, float thickness) {
  return std::fabs(Circle(p, radius)) - thickness * 0.5f;
}

inline float Union(float a, float b) { return a < b ? a : b; }
inline float Subtract(float a, float b) { return a > -b ? a : -b; }
inline float Intersect(float a, float b) { return a > b ? a : b; }
Vector2 Rotate(Vector2 p, float degrees);

// White pixels whose alpha is the shape's coverage; width and height in pixels. A soft
// shape fades from its edge to full alpha one shape unit inside (glows).
void Rasterize(Texture& texture, int width, int height, const Shape& shape, bool soft = false);

}  // namespace korvane::sdf
