#pragma once
// The sky behind everything: a full-screen vertical gradient read from the sky material.
//
//   v      height on the screen, 0 at the bottom row and 1 at the top row
//   E      the material's "_Exponent"
//   k      2^(E / 3)                       (always positive, for any E; about E at E = 10)
//   w      v^k                             (0 at the bottom, 1 at the top, monotonic)
//   colour "_Color2" + ("_Color1" − "_Color2") × w
//
// So the top row is "_Color1" and the bottom row "_Color2" whatever the exponent, and the
// exponent only bends the blend: E = 0 is a straight blend, larger E keeps "_Color1" to a
// band near the top (E = 10: w < 0.35 below 90 % of the height), negative E widens it. A
// plain power v^E would turn the whole sky to "_Color1" at E = 0 and blow up below it, which
// the sky animation reaches (−0.47); 2^(E/3) passes through 0 smoothly.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/material.h"

namespace korvane {

inline constexpr const char* kSkyColor1 = "_Color1";
inline constexpr const char* kSkyColor2 = "_Color2";
inline constexpr const char* kSkyExponent = "_Exponent";

Color SkyColor(Color color1, Color color2, float exponent, float v);

// One opaque ARGB8888 pixel per row, top row first, for a sky `rows` pixels high.
void FillSkyRows(const Material& sky, int rows, std::vector<uint32_t>& out);

// What the renderer draws behind the scene: the sky material when there is one (it lives
// across scene loads, as the sky's animation does), else the plain background colour; and the
// device tier's picture settings.
struct RenderSettings {
  static inline Ref<Material> skybox;
  static inline Color background{0.1f, 0.1f, 0.15f, 1};
  // Set: the frame clears to this colour and no sky is drawn (a weak device's plain backdrop).
  static inline std::optional<Color> clearColor;
  // The frame is drawn at RenderSize(output) and stretched over the output; 1 draws at the
  // output's own size. A divisor rather than a size, so that a resized window stays right.
  static inline float resolutionDivisor = 1;

  struct Size {
    int width, height;
  };
  // floor(side / resolutionDivisor) for each side, never below one pixel.
  static Size RenderSize(int outputWidth, int outputHeight);
  // Back to full resolution with the sky; the sky material and background stay.
  static void ResetTierSettings() {
    clearColor.reset();
    resolutionDivisor = 1;
  }
};

}  // namespace korvane
