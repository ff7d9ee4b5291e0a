/*
 * Renders the scene offscreen without the world and then with it, and scores each interface text
 * by how far the two pictures differ inside its box. Text placements come from the second drawing,
 * are turned into clipped pixel boxes, and boxes with no pixels on the picture are dropped. The
 * scores are sorted worst first, an order the one-line summary relies on, since it reads the front
 * entry alone.
 */
#include "app/layer_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/text.h"

namespace korvane {
namespace {

// The box's bounds on the screen, in pixels from the top left, cut to the picture.
bool ScreenBox(const TextPlacement& p, int width, int height, LayerDifference& out) {
  const Rect& b = p.box;
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  // All four corners are transformed, since a rotated box can have its extremes at any of them.
  for (Vector2 corner : {Vector2{b.x, b.y}, Vector2{b.x + b.width, b.y}, Vector2{b.x, b.y + b.height},
                         Vector2{b.x + b.width, b.y + b.height}}) {
    Vector2 s = p.toScreen.Apply(corner);  // screen positions count up from the bottom edge
    minX = std::min(minX, s.x);
    maxX = std::max(maxX, s.x);
    minY = std::min(minY, static_cast<float>(height) - s.y);
    maxY = std::max(maxY, static_cast<float>(height) - s.y);
  }
  // Rounding goes outwards so that partly covered pixels count: 10.3 to 20.2 becomes 10 to 21, a
  // width of 11.
  const int x0 = std::max(0, static_cast<int>(std::floor(minX))), y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int x1 = std::min(width, static_cast<int>(std::ceil(maxX))), y1 = std::min(height, static_cast<int>(std::ceil(maxY)));
  // A box that passes here has at least one pixel, which keeps the mean's divisor above zero.
  if (x1 <= x0 || y1 <= y0) return false;
  out.x = x0;
  out.y = y0;
  out.width = x1 - x0;
  out.height = y1 - y0;
  return true;
}

}  // namespace

std::vector<LayerDifference> CompareLayers(const FrameCapture& whole, const FrameCapture& bare,
                                           const std::vector<TextPlacement>& texts) {
  std::vector<LayerDifference> out;
  // One index serves both pictures, so their sizes must match.
  if (whole.width != bare.width || whole.height != bare.height) return out;
  for (const TextPlacement& p : texts) {
    LayerDifference d;
    if (p.world || !ScreenBox(p, whole.width, whole.height, d)) continue;
    d.text = p.text->text();
    long long sum = 0;
    for (int y = d.y; y < d.y + d.height; ++y)
      for (int x = d.x; x < d.x + d.width; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(whole.width) + static_cast<size_t>(x);
        const uint32_t a = whole.argb[i], b = bare.argb[i];
        // Red, green and blue are summed; alpha is left out.
        for (int shift : {16, 8, 0})
          sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      }
    // In a 10 by 10 box where every channel differs by 8, the sum is 2400, and 2400 / 300 gives 8.
    d.meanDifference = static_cast<double>(sum) / (3.0 * d.width * d.height);
    out.push_back(std::move(d));
  }
  // Equal scores keep the order of their placements.
  std::stable_sort(out.begin(), out.end(),
                   [](const LayerDifference& a, const LayerDifference& b) { return a.meanDifference > b.meanDifference; });
  return out;
}

std::vector<LayerDifference> CheckLayers(int width, int height, std::string& error) {
  auto renderer = Renderer::CreateOffscreen(width, height, error);
  if (!renderer) return {};
  // The bare frame first: the whole frame's drawing leaves the texts' places behind.
  renderer->RenderFrame(false);
  const FrameCapture bare = renderer->Capture();
  renderer->RenderFrame(true);
  return CompareLayers(renderer->Capture(), bare, renderer->textPlacements());
}

std::string DescribeLayers(const std::vector<LayerDifference>& differences) {
  if (differences.empty()) return "layers: no interface text on the screen";
  const LayerDifference& w = differences.front();
  char line[512];
  // A mean equal to the bound still passes; a line too long for the buffer is cut at its end,
  // after the verdict.
  std::snprintf(line, sizeof line, "layers: %s; the worst text '%s' at %d,%d %dx%d differs by %.1f of 255 (bound %.0f)",
                w.meanDifference <= kLayerBound ? "the interface reads on its own" : "the field shows through",
                w.text.c_str(), w.x, w.y, w.width, w.height, w.meanDifference, kLayerBound);
  return line;
}

}  // namespace korvane
