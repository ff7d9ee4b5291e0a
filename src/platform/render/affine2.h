#pragma once
// A 2D affine map (rotation, scale, shear and translation): how a scene object's local plane
// lands on the screen. x' = a·x + c·y + tx, y' = b·x + d·y + ty.
#include <cmath>

#include "platform/core/math.h"

namespace korvane {

struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // This map after `inner`: (M * N)(p) = M(N(p)).
  constexpr Affine2 operator*(const Affine2& n) const {
    return {a * n.a + c * n.b, b * n.a + d * n.b, a * n.c + c * n.d, b * n.c + d * n.d, a * n.tx + c * n.ty + tx,
            b * n.tx + d * n.ty + ty};
  }
  static constexpr Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

  float ScaleX() const { return std::hypot(a, b); }
  float ScaleY() const { return std::hypot(c, d); }
  constexpr float Determinant() const { return a * d - b * c; }
  // Degrees, counter-clockwise, of the mapped x axis.
  float RotationDegrees() const { return std::atan2(b, a) * kRad2Deg; }
  // False when the map squashes the plane to a line.
  bool Inverse(Affine2& out) const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    return true;
  }
};

}  // namespace korvane
