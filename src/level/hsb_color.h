#pragma once
// A colour as hue, saturation and brightness (each 0..1; hue 1 is a full turn) with alpha.
#include "platform/core/math.h"

namespace korvane {

struct HSBColor {
  float h = 0;
  float s = 0;
  float b = 0;
  float a = 1;

  // The standard HSV to RGB conversion, each channel clamped to [0, 1]; alpha passes through.
  Color ToColor() const;
};

}  // namespace korvane
