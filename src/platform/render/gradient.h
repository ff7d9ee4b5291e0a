#pragma once
// A colour gradient over [0, 1] from colour keys and alpha keys (at most eight of each), as
// trails use it: evaluated piecewise linearly, flat before the first key and after the last.
#include <array>
#include <initializer_list>

#include "platform/core/math.h"

namespace korvane {

struct GradientColorKey {
  Color color;
  float time = 0;
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  static constexpr int kMaxKeys = 8;
  // Keys must be in time order; extra keys beyond eight are dropped. Without keys the
  // gradient is opaque white.
  void SetKeys(std::initializer_list<GradientColorKey> colors, std::initializer_list<GradientAlphaKey> alphas);
  Color Evaluate(float t) const;

 private:
  std::array<GradientColorKey, kMaxKeys> colors_{};
  std::array<GradientAlphaKey, kMaxKeys> alphas_{};
  int colorCount_ = 0;
  int alphaCount_ = 0;
};

}  // namespace korvane
