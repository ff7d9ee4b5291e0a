// korvane-icon SIZE FILE.png   paints the application icon, SIZE pixels square
//
// Drawn like the rest of the art, from shapes (platform/render/shape_raster.h), so that no
// picture is kept in the source tree: a snake of balls climbing to a numbered block on a
// round-cornered square. Exit 0 when written; 1 when the file cannot be written; 2 for a bad
// command line.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/png_file.h"
#include "platform/render/shape_raster.h"
#include "platform/render/sprite.h"

namespace {

using namespace korvane;

struct Layer {
  sdf::Shape shape;
  Color top, bottom;  // a vertical gradient; the same colour twice for a flat fill
};

// The snake's balls, from the tail at the bottom up to the head under the block.
constexpr Vector2 kBalls[] = {{-0.26f, -0.74f}, {0.0f, -0.56f}, {0.16f, -0.30f}, {0.08f, -0.0f}, {-0.06f, 0.26f}};
constexpr float kBallRadius = 0.155f;

std::vector<Layer> IconLayers() {
  std::vector<Layer> layers;
  layers.push_back({[](Vector2 p) { return sdf::Box(p, {1, 1}, 0.36f); }, {0.16f, 0.20f, 0.42f}, {0.05f, 0.07f, 0.18f}});
  layers.push_back({[](Vector2 p) { return sdf::Box(p - Vector2{0, 0.62f}, {0.42f, 0.2f}, 0.08f); },
                    {1.0f, 0.62f, 0.22f}, {0.93f, 0.36f, 0.20f}});
  // The block's number, a one drawn as a bar with a flag.
  layers.push_back({[](Vector2 p) {
                      return sdf::Union(sdf::Segment(p, {0.02f, 0.52f}, {0.02f, 0.72f}, 0.035f),
                                        sdf::Segment(p, {0.02f, 0.72f}, {-0.06f, 0.66f}, 0.035f));
                    },
                    {1, 1, 1}, {1, 1, 1}});
  for (Vector2 c : kBalls)
    layers.push_back({[c](Vector2 p) { return sdf::Circle(p - c, kBallRadius); }, {1, 1, 1}, {0.86f, 0.9f, 1}});
  return layers;
}

// Paints each layer over the ones below it (straight alpha).
std::vector<uint8_t> Paint(int size) {
  std::vector<float> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0.0f);
  Texture coverage("icon-layer", size, size);
  for (const Layer& layer : IconLayers()) {
    sdf::Rasterize(coverage, size, size, layer.shape);
    const std::vector<uint8_t>& px = coverage.pixels();
    for (int row = 0; row < size; ++row) {
      const Color c = Color::Lerp(layer.top, layer.bottom, static_cast<float>(row) / static_cast<float>(size - 1));
      for (int col = 0; col < size; ++col) {
        const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(size) + static_cast<size_t>(col)) * 4;
        const float a = static_cast<float>(px[i + 3]) / 255.0f;
        const float below = rgba[i + 3] * (1 - a), out = a + below;
        if (out <= 0) continue;
        rgba[i + 0] = (c.r * a + rgba[i + 0] * below) / out;
        rgba[i + 1] = (c.g * a + rgba[i + 1] * below) / out;
        rgba[i + 2] = (c.b * a + rgba[i + 2] * below) / out;
        rgba[i + 3] = out;
      }
    }
  }
  std::vector<uint8_t> bytes(rgba.size());
  for (size_t i = 0; i < rgba.size(); ++i) bytes[i] = static_cast<uint8_t>(std::lround(rgba[i] * 255.0f));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  const std::string_view arg = argc == 3 ? argv[1] : "";
  auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
  if (argc != 3 || ec != std::errc() || end != arg.data() + arg.size() || size < 16 || size > 1024) {
    std::fputs("usage: korvane-icon SIZE FILE.png   (SIZE from 16 to 1024)\n", stderr);
    return 2;
  }
  const std::vector<uint8_t> pixels = Paint(size);
  std::string error;
  if (!WritePng(argv[2], size, size, pixels.data(), PngPixels::Rgba8, error)) {
    std::fprintf(stderr, "korvane-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
