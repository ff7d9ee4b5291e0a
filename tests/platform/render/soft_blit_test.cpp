#include "platform/render/soft_blit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace korvane {
namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// A frame of w × h pixels, all one colour.
struct Frame {
  SDL_Surface* surface;
  Frame(int w, int h, uint32_t fill) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, fill);
  }
  ~Frame() { SDL_FreeSurface(surface); }
  SoftTarget Target() const { return {surface, {0, 0, surface->w, surface->h}}; }
  uint32_t At(int x, int y) const {
    return static_cast<const uint32_t*>(surface->pixels)[static_cast<size_t>(y) * static_cast<size_t>(surface->pitch / 4) +
                                                         static_cast<size_t>(x)];
  }
};

int Channel(uint32_t p, int shift) { return static_cast<int>(p >> shift & 0xFF); }

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 1) {
  for (int shift : {24, 16, 8, 0})
    if (std::abs(Channel(got, shift) - Channel(want, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got " << got << ", wanted " << want;
  return ::testing::AssertionSuccess();
}

// One pixel of colour `src` copied over `dst` (as a row of 9, so that the four-at-once path and
// the one-at-a-time tail both meet it), with `mod`, in each mode.
TEST(SoftBlit, BlendsOverOrAddsLikeStraightAlpha) {
  struct Case {
    const char* what;
    uint32_t src, dst;
    SDL_Color mod;
    BlendMode blend;
    uint32_t want;
  } const cases[] = {
      {"opaque source replaces", 0xFF102030, kBlack, {255, 255, 255, 255}, BlendMode::Alpha, 0xFF102030},
      {"clear source leaves", 0x00FFFFFF, 0xFF405060, {255, 255, 255, 255}, BlendMode::Alpha, 0xFF405060},
      {"half over black", 0x80FF0000, kBlack, {255, 255, 255, 255}, BlendMode::Alpha, 0xFF800000},
      {"faded by the alpha mod", 0xFFFF0000, kBlack, {255, 255, 255, 128}, BlendMode::Alpha, 0xFF800000},
      {"tinted by the colour mod", 0xFFFFFFFF, kBlack, {255, 0, 128, 255}, BlendMode::Alpha, 0xFFFF0080},
      {"over keeps an opaque target opaque", 0x40FFFFFF, 0xFF000000, {255, 255, 255, 255}, BlendMode::Alpha, 0xFF404040},
      {"added, scaled by its alpha", 0x80FF4000, 0xFF102030, {255, 255, 255, 255}, BlendMode::Additive, 0xFF904030},
      {"added, held at white", 0xFFFFFFFF, 0xFFF0F0F0, {255, 255, 255, 255}, BlendMode::Additive, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> row(9, c.src);
    const SoftImage image(9, 1, row);
    Frame frame(9, 1, c.dst);
    SoftCopy(frame.Target(), image, {0, 0, 9, 1}, {0, 0, 9, 1}, c.mod, c.blend);
    for (int x : {0, 3, 8}) EXPECT_TRUE(Near(frame.At(x, 0), c.want)) << "pixel " << x;
    Frame filled(9, 1, c.dst);
    if (c.mod.r == 255 && c.mod.g == 255 && c.mod.b == 255 && c.mod.a == 255) {
      SoftFill(filled.Target(), {0, 0, 9, 1}, {static_cast<Uint8>(c.src >> 16), static_cast<Uint8>(c.src >> 8),
                                              static_cast<Uint8>(c.src), static_cast<Uint8>(c.src >> 24)},
               c.blend);
      EXPECT_TRUE(Near(filled.At(5, 0), c.want)) << "as a fill";
    }
  }
}

// A 4 × 2 image: a row red | green | blue | clear, a row of opaque white.
TEST(SoftBlit, CopiesArePlacedClippedScaledAndMirroredAsAsked) {
  const uint32_t px[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0, kWhite, kWhite, kWhite, kWhite};
  const SoftImage image(4, 2, {std::begin(px), std::end(px)});
  EXPECT_EQ(image.rows[0].begin, 0);
  EXPECT_EQ(image.rows[0].end, 3);  // the clear pixel is not visited
  EXPECT_EQ(image.rows[1].opaqueEnd - image.rows[1].opaqueBegin, 4);
  {  // partly off the frame's left and top edges
    Frame frame(4, 4, kBlack);
    SoftCopy(frame.Target(), image, {0, 0, 4, 2}, {-1, -1, 4, 2}, {255, 255, 255, 255}, BlendMode::Alpha);
    EXPECT_EQ(frame.At(0, 0), kWhite);
    EXPECT_EQ(frame.At(3, 0), kBlack);
    EXPECT_EQ(frame.At(0, 1), kBlack);
  }
  {  // twice the size, nearest texel
    Frame frame(8, 4, kBlack);
    SoftCopy(frame.Target(), image, {0, 0, 4, 2}, {0, 0, 8, 4}, {255, 255, 255, 255}, BlendMode::Alpha);
    EXPECT_EQ(frame.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(frame.At(2, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.At(7, 1), kBlack);
    EXPECT_EQ(frame.At(7, 3), kWhite);
  }
  {  // mirrored left to right
    Frame frame(4, 2, kBlack);
    SoftCopy(frame.Target(), image, {0, 0, 4, 2}, {0, 0, 4, 2}, {255, 255, 255, 255}, BlendMode::Alpha, true);
    EXPECT_EQ(frame.At(3, 0), 0xFFFF0000u);
    EXPECT_EQ(frame.At(0, 0), kBlack);
  }
}

// A white square of 16 texels with a clear rim, turned 30 degrees: its edges pass through
// in-between values instead of stepping from black to white.
TEST(SoftBlit, TurnedTrianglesAreFilteredIntoSoftEdges) {
  std::vector<uint32_t> px(16 * 16, kWhite);
  for (int i = 0; i < 16; ++i) px[static_cast<size_t>(i)] = px[static_cast<size_t>(15 * 16 + i)] =
      px[static_cast<size_t>(i * 16)] = px[static_cast<size_t>(i * 16 + 15)] = 0;
  const SoftImage image(16, 16, px);
  Frame frame(64, 64, kBlack);
  const float c = 0.866f * 24, s = 0.5f * 24;  // half-diagonals of a 48-pixel square turned 30°
  const SDL_Color white{255, 255, 255, 255};
  std::vector<SDL_Vertex> v = {{{32 - c + s, 32 - s - c}, white, {0, 0}},
                               {{32 + c + s, 32 + s - c}, white, {1, 0}},
                               {{32 + c - s, 32 + s + c}, white, {1, 1}},
                               {{32 - c - s, 32 - s + c}, white, {0, 1}}};
  SoftGeometry(frame.Target(), image, v, {0, 1, 2, 0, 2, 3}, BlendMode::Alpha);
  EXPECT_TRUE(Near(frame.At(32, 32), kWhite));
  EXPECT_EQ(frame.At(1, 1), kBlack);
  int between = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) between += Channel(frame.At(x, y), 16) > 40 && Channel(frame.At(x, y), 16) < 215;
  EXPECT_GT(between, 60) << "the edges are smooth";
  // No seam along the diagonal the two triangles share (from the first corner to the third).
  for (float f = 0.25f; f <= 0.75f; f += 0.05f) {
    const SDL_FPoint a = v[0].position, b = v[2].position;
    const int x = static_cast<int>(a.x + (b.x - a.x) * f), y = static_cast<int>(a.y + (b.y - a.y) * f);
    EXPECT_TRUE(Near(frame.At(x, y), kWhite, 2)) << x << ", " << y;
  }
}

}  // namespace
}  // namespace korvane
