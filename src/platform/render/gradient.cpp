/*
 * Evaluates colour and opacity as two independent tracks: SetKeys copies both key lists, and
 * Evaluate runs the same linear walk over each.
 */
#include "platform/render/gradient.h"

#include <algorithm>

namespace korvane {
namespace {
// Needs count of at least 1 and ascending times. With keys at 0 and 0.5, t = 0.25 falls in the
// first segment with f = 0.5.
template <typename Key, typename Get>
auto Sample(const std::array<Key, Gradient::kMaxKeys>& keys, int count, float t, Get get) {
  if (t <= keys[0].time || count == 1) return get(keys[0]);
  for (int i = 1; i < count; ++i) {
    const Key& a = keys[static_cast<size_t>(i - 1)];
    const Key& b = keys[static_cast<size_t>(i)];
    if (t <= b.time) {
      float span = b.time - a.time;
      float f = span > 0 ? (t - a.time) / span : 1.0f;
      return get(a) + (get(b) - get(a)) * f;
    }
  }
  return get(keys[static_cast<size_t>(count - 1)]);
}
}  // namespace

void Gradient::SetKeys(std::initializer_list<GradientColorKey> colors, std::initializer_list<GradientAlphaKey> alphas) {
  colorCount_ = static_cast<int>(std::min<size_t>(colors.size(), kMaxKeys));
  std::copy_n(colors.begin(), colorCount_, colors_.begin());
  alphaCount_ = static_cast<int>(std::min<size_t>(alphas.size(), kMaxKeys));
  std::copy_n(alphas.begin(), alphaCount_, alphas_.begin());
}

Color Gradient::Evaluate(float t) const {
  Color c = colorCount_ > 0 ? Sample(colors_, colorCount_, t, [](const GradientColorKey& k) { return k.color; })
                            : Color::White();
  // Replaces whatever alpha the colour keys carried, so opacity comes from the alpha keys alone.
  c.a = alphaCount_ > 0 ? Sample(alphas_, alphaCount_, t, [](const GradientAlphaKey& k) { return k.alpha; }) : 1.0f;
  return c;
}

}  // namespace korvane
