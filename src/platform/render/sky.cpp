/*
 * Turns the sky material's two colours and exponent into one packed pixel per row, and works out
 * the reduced size a frame is drawn at.
 */
#include "platform/render/sky.h"

#include <algorithm>
#include <cmath>

namespace korvane {

Color SkyColor(Color color1, Color color2, float exponent, float v) {
  // A non-finite exponent counts as 0, a straight blend; the clamp keeps k finite and above zero.
  float e = std::isfinite(exponent) ? std::clamp(exponent, -40.0f, 40.0f) : 0.0f;
  float k = std::exp2(e / 3.0f);
  float w = std::pow(std::clamp(v, 0.0f, 1.0f), k);
  return color2 + (color1 - color2) * w;
}

namespace {
uint32_t Channel(float c) { return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

void FillSkyRows(const Material& sky, int rows, std::vector<uint32_t>& out) {
  out.resize(static_cast<size_t>(std::max(rows, 0)));
  Color c1 = sky.GetColor(kSkyColor1), c2 = sky.GetColor(kSkyColor2);
  float e = sky.GetFloat(kSkyExponent);
  for (int row = 0; row < rows; ++row) {
    // Five rows get v = 1, 0.75, 0.5, 0.25, 0; a single row takes the top colour, as 0 / 0 has no
    // value.
    float v = rows > 1 ? static_cast<float>(rows - 1 - row) / static_cast<float>(rows - 1) : 1.0f;
    Color c = SkyColor(c1, c2, e, v);
    out[static_cast<size_t>(row)] = 0xFF000000u | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
  }
}

RenderSettings::Size RenderSettings::RenderSize(int outputWidth, int outputHeight) {
  // The tiers' divisors are whole numbers of halves, exact in binary, so floor lands on the
  // right pixel.
  const double divisor = resolutionDivisor > 1 ? static_cast<double>(resolutionDivisor) : 1.0;
  // At a divisor of 1.5, 1080 becomes 720; at 2, a side of 1 stays 1.
  auto side = [divisor](int length) { return std::max(1, static_cast<int>(std::floor(length / divisor))); };
  return {side(outputWidth), side(outputHeight)};
}

}  // namespace korvane
