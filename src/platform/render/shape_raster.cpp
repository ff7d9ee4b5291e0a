/*
 * Measures how far a point lies from the edge of basic shapes and turns such a distance function
 * into a white texture whose alpha is the coverage. Rasterize calls the shape once for each pixel,
 * at the pixel's centre, and hands the finished pixels to the texture. Distances and points share
 * one unit, which the conversion to coverage relies on.
 */
#include "platform/render/shape_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvane::sdf {
namespace {
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Length(Vector2 a) { return std::sqrt(Dot(a, a)); }
}  // namespace

float Circle(Vector2 p, float radius) { return Length(p) - radius; }

// q is measured from the corner of the box shrunk by `radius`, and taking the radius off at the
// end rounds the corner. With half (1, 1) and radius 0.25, the point (1, 0) gives q = (0.25,
// -0.75) and a distance of 0.
float Box(Vector2 p, Vector2 half, float radius) {
  Vector2 q{std::fabs(p.x) - half.x + radius, std::fabs(p.y) - half.y + radius};
  Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(Vector2 p, Vector2 a, Vector2 b, float radius) {
  Vector2 pa = p - a, ba = b - a;
  float len2 = Dot(ba, ba);
  float h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(pa - ba * h) - radius;
}

// Keeps the smallest squared distance to an edge, so one root at the end is enough. No vertices
// counts as far outside, and a repeated vertex is measured as a point.
float Polygon(Vector2 p, std::span<const Vector2> v) {
  if (v.empty()) return 1e9f;
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vector2 e = v[j] - v[i];
    Vector2 w = p - v[i];
    float ee = Dot(e, e);
    Vector2 b = w - e * (ee > 0 ? std::clamp(Dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
    d = std::min(d, Dot(b, b));
    // Crossing count along +x decides inside or outside.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Heart(Vector2 p) {
  // The classic two-arc heart lives in x ∈ [-0.62, 0.62], y ∈ [0, 1.1]; fit it to [-1, 1].
  Vector2 q{std::fabs(p.x) / 1.6f, (p.y + 0.95f) / 1.6f};
  float d;
  if (q.y + q.x > 1.0f) {
    d = Length(q - Vector2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
  } else {
    float m = 0.5f * std::max(q.x + q.y, 0.0f);
    float d1 = Dot(q - Vector2{0, 1}, q - Vector2{0, 1});
    float d2 = Dot(q - Vector2{m, m}, q - Vector2{m, m});
    d = std::sqrt(std::min(d1, d2)) * (q.x - q.y > 0 ? 1.0f : -1.0f);
  }
  // Undoes the division by 1.6 above, so that the result is a distance in the caller's units.
  return d * 1.6f;
}

Vector2 Rotate(Vector2 p, float degrees) {
  float r = degrees * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

void Rasterize(Texture& texture, int width, int height, const Shape& shape, bool soft) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // A 66 × 66 texture gets 2 / 64 = 0.03125 units a pixel; the floor of 1 keeps tiny textures from
  // dividing by zero.
  const float unit = 2.0f / static_cast<float>(std::max(1, std::min(width, height) - 2));  // shape units per pixel
  const float halfW = static_cast<float>(width) * 0.5f, halfH = static_cast<float>(height) * 0.5f;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      Vector2 p{(static_cast<float>(col) + 0.5f - halfW) * unit, (halfH - static_cast<float>(row) - 0.5f) * unit};
      float d = shape(p);
      // An edge through the pixel's centre gives 0.5, and half a pixel further in gives 1.
      float coverage = std::clamp(0.5f - d / unit, 0.0f, 1.0f);
      if (soft) coverage *= std::clamp(-d, 0.0f, 1.0f) * std::clamp(-d, 0.0f, 1.0f);
      uint8_t* px = &rgba[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) * 4];
      px[0] = px[1] = px[2] = 255;
      // lround, exactly (a float plus a half is exact in a double, and coverage is never
      // negative), without a library call a pixel.
      px[3] = static_cast<uint8_t>(static_cast<int>(static_cast<double>(coverage * 255.0f) + 0.5));
    }
  }
  texture.SetPixels(width, height, std::move(rgba));
}

}  // namespace korvane::sdf
