/*
 * Converts a colour by finding its 60 degree sector of the hue circle and mixing two channels
 * there.
 */
#include "level/hsb_color.h"

#include <cmath>

namespace korvane {

Color HSBColor::ToColor() const {
  // Hue 1 wraps to 0 degrees.
  float degrees = std::fmod(h * 360.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  const float chroma = b * s;
  const float sector = degrees / 60.0f;
  const float x = chroma * (1 - std::fabs(std::fmod(sector, 2.0f) - 1));
  float r = 0, g = 0, bl = 0;
  switch (static_cast<int>(sector)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, bl = x; break;
    case 3: g = x, bl = chroma; break;
    case 4: r = x, bl = chroma; break;
    // Sector 5, or 6 when a tiny negative hue rounds up to 360; x is then 0, which still gives
    // red.
    default: r = chroma, bl = x; break;
  }
  const float m = b - chroma;
  return {Mathf::Clamp01(r + m), Mathf::Clamp01(g + m), Mathf::Clamp01(bl + m), a};
}

}  // namespace korvane
