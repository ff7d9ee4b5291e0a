/*
 * Draws straight into the memory of a 32-bit ARGB surface: copies of images, plain fills, rows of
 * colour and textured triangles. CreateSoftTexture hangs a SoftImage on an SDL texture as its user
 * data, SoftImageOf finds it again for SoftCopy and SoftGeometry, and DestroySoftTexture frees
 * both. Copies end in CopySpan, which blends one row, four pixels at a time where SSE2 exists. The
 * target's clip is the only bound on what is written, so it must lie within the surface.
 */
#include "platform/render/soft_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {
namespace {

// A channel scaled by a factor 0..255, as x × m / 255 to within one step.
inline uint32_t Scale(uint32_t x, uint32_t m) { return (x * m + 255) >> 8; }
// An alpha 0..255 as a weight 0..256: 255 gives the source exactly, 0 leaves the target.
inline uint32_t Weight(uint32_t a) { return a + (a >> 7); }

// Modulates all four channels, alpha included, before blending, since the blend weight is taken
// from the resulting alpha.
inline uint32_t Modulate(uint32_t s, SDL_Color m) {
  return Scale(s >> 24, m.a) << 24 | Scale(s >> 16 & 0xFF, m.r) << 16 | Scale(s >> 8 & 0xFF, m.g) << 8 |
         Scale(s & 0xFF, m.b);
}

// Straight-alpha "over": colour s × w + d × (1 − w). The source's alpha counts as 255 in its
// own channel, so the target's alpha becomes a + d × (1 − a).
inline uint32_t Over(uint32_t s, uint32_t d) {
  // Two channels share one word, 16 bits apart. The weights add up to 256, so a sum is at most 255
  // × 256 = 65280 and never carries into its neighbour. Alpha 128 weighs 129: white over black
  // gives 255 × 129 >> 8 = 128.
  const uint32_t w = Weight(s >> 24), v = 256 - w;
  const uint32_t rb = (((s & 0xFF00FF) * w + (d & 0xFF00FF) * v) >> 8) & 0xFF00FF;
  // Alpha and green are left unshifted, because their results already stand in the upper byte of
  // each half, where the pixel keeps them. The 0xFF0000 puts 255 in place of the source's alpha.
  const uint32_t ag = (((s >> 8 & 0xFF) | 0xFF0000) * w + (d >> 8 & 0xFF00FF) * v) & 0xFF00FF00;
  return rb | ag;
}

// Additive: d + s × a, each channel held at 255; the target's alpha stays.
inline uint32_t Add(uint32_t s, uint32_t d) {
  const uint32_t w = Weight(s >> 24);
  auto ch = [&](int shift) { return std::min<uint32_t>(255, (d >> shift & 0xFF) + ((s >> shift & 0xFF) * w >> 8)) << shift; };
  return (d & 0xFF000000) | ch(16) | ch(8) | ch(0);
}

// Modulating by 255 changes nothing, as (x × 255 + 255) >> 8 is x, so callers can skip it for
// white without altering a pixel.
inline bool White(SDL_Color m) { return m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255; }

#if defined(__SSE2__)
// Four pixels at once, in 16-bit lanes (b, g, r, a of two pixels in each half).
struct Lanes {
  __m128i zero = _mm_setzero_si128();
  __m128i alphaLanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
  // Clears the alpha lane of an additive source, so that adding it leaves the target's alpha
  // alone.
  __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  __m128i w256 = _mm_set1_epi16(256);
  __m128i mod;
  bool modulate;

  // _mm_set_epi16 takes the highest lane first, so a, r, g, b here matches the b, g, r, a order in
  // which the pixels unpack.
  explicit Lanes(SDL_Color m)
      : mod(_mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b)), modulate(!White(m)) {}

  // Spreads each pixel's alpha over its four lanes and turns it into a weight 0..256, as Weight
  // does.
  static __m128i AlphaWeights(__m128i x) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(a, _mm_srli_epi16(a, 7));
  }
  // The largest value, 255 × 255 + 255 = 65280, still fits an unsigned 16-bit lane; the shift must
  // therefore be the logical one, not the signed.
  __m128i Modulated(__m128i x) const {
    if (!modulate) return x;
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, mod), _mm_set1_epi16(255)), 8);
  }
  __m128i OverHalf(__m128i s, __m128i d) const {
    s = Modulated(s);
    // The weights have to be read after modulation and before the next line, which overwrites the
    // alpha lane with 255.
    const __m128i w = AlphaWeights(s);
    s = _mm_or_si128(s, alphaLanes);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, _mm_sub_epi16(w256, w))), 8);
  }
  __m128i AddHalf(__m128i s) const {
    s = Modulated(s);
    const __m128i w = AlphaWeights(s);
    return _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(s, w), 8), colourLanes);
  }
  __m128i Over4(__m128i s, __m128i d) const {
    return _mm_packus_epi16(OverHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            OverHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  }
  // The saturating byte add holds each channel at 255, in place of the min in Add.
  __m128i Add4(__m128i s, __m128i d) const {
    return _mm_adds_epu8(d, _mm_packus_epi16(AddHalf(_mm_unpacklo_epi8(s, zero)), AddHalf(_mm_unpackhi_epi8(s, zero))));
  }
};
#endif

// Blends n source pixels over the target or adds them to it. The vector loop takes whole groups of
// four and the last loop the remaining 0 to 3, or everything without SSE2. Both use the same
// arithmetic, so a pixel's result does not depend on which loop reached it.
void CopySpan(uint32_t* d, const uint32_t* s, int n, SDL_Color mod, BlendMode blend) {
  const bool additive = blend == BlendMode::Additive;
  const bool plain = White(mod);
  int i = 0;
#if defined(__SSE2__)
  const Lanes lanes(mod);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i alphas = _mm_and_si128(sv, alphaMask);
    // Tested before modulation, which is enough: an alpha of zero stays zero whatever it is scaled
    // by.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, lanes.zero)) == 0xFFFF) continue;  // all clear
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    // Opaque pixels replace the target only when nothing modulates them and they are not added;
    // otherwise the target or the tint still matters.
    if (plain && !additive && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(dp, sv);  // all opaque
      continue;
    }
    const __m128i dv = _mm_loadu_si128(dp);
    _mm_storeu_si128(dp, additive ? lanes.Add4(sv, dv) : lanes.Over4(sv, dv));
  }
#endif
  for (; i < n; ++i) {
    uint32_t p = plain ? s[i] : Modulate(s[i], mod);
    if ((p >> 24) == 0) continue;
    d[i] = additive ? Add(p, d[i]) : Over(p, d[i]);
  }
}

// `colour` is ARGB with straight alpha. White lanes switch modulation off, as the colour is
// already final.
void FillSpan(uint32_t* d, int n, uint32_t colour, BlendMode blend) {
  const bool additive = blend == BlendMode::Additive;
  int i = 0;
#if defined(__SSE2__)
  const Lanes lanes(SDL_Color{255, 255, 255, 255});
  const __m128i sv = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 4 <= n; i += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    const __m128i dv = _mm_loadu_si128(dp);
    _mm_storeu_si128(dp, additive ? lanes.Add4(sv, dv) : lanes.Over4(sv, dv));
  }
#endif
  for (; i < n; ++i) d[i] = additive ? Add(colour, d[i]) : Over(colour, d[i]);
}

// The pitch counts bytes and may exceed four times the width, so the step is made on a byte
// pointer before the cast.
uint32_t* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
}

void FreeImage(void* image) { delete static_cast<SoftImage*>(image); }

}  // namespace

// Notes for each row where its visible pixels begin and end, and its longest opaque run, so that
// SoftCopy can skip the clear margins and copy the run whole. Alphas 0, 128, 255, 255, 0 give
// begin 1, end 4 and an opaque run from 2 to 4; ends are exclusive. A wholly clear row gets begin
// = end = w. `pixels` must hold w × h entries.
SoftImage::SoftImage(int w, int h, std::vector<uint32_t> pixels)
    : width(w), height(h), argb(std::move(pixels)), rows(static_cast<size_t>(h)) {
  for (int y = 0; y < h; ++y) {
    const uint32_t* p = argb.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    Span& s = rows[static_cast<size_t>(y)];
    s.begin = 0;
    while (s.begin < w && (p[s.begin] >> 24) == 0) ++s.begin;
    s.end = w;
    while (s.end > s.begin && (p[s.end - 1] >> 24) == 0) --s.end;
    // Starts as an empty run, which stays when the row has no opaque pixel.
    s.opaqueBegin = s.opaqueEnd = s.begin;
    for (int x = s.begin; x < s.end;) {
      if ((p[x] >> 24) != 255) {
        ++x;
        continue;
      }
      int run = x;
      while (run < s.end && (p[run] >> 24) == 255) ++run;
      // Strictly longer, so the first of equal runs is kept.
      if (run - x > s.opaqueEnd - s.opaqueBegin) s.opaqueBegin = x, s.opaqueEnd = run;
      x = run;
    }
  }
}

// The pixels end up twice: uploaded for SDL's own drawing and kept in the SoftImage for direct
// drawing. Returns null when SDL cannot create the texture.
SDL_Texture* CreateSoftTexture(SDL_Renderer* renderer, int width, int height, std::vector<uint32_t> argb) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Must come before the move below, which empties `argb`.
  SDL_UpdateTexture(t, nullptr, argb.data(), width * 4);
  auto* image = new SoftImage(width, height, std::move(argb));
  // From here the texture carries the image; SDL does not free user data, so the pair must go
  // through DestroySoftTexture.
  SDL_SetTextureUserData(t, image);
  return t;
}

// Takes over `surface` and frees it even when the conversion fails. A null surface gives a null
// texture, so a failed surface creation can be passed straight in.
SDL_Texture* CreateSoftTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) return nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  // Row by row, since the surface may pad its rows while the image's rows are packed.
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(argb->w), Row(argb, y),
                static_cast<size_t>(argb->w) * 4);
  SDL_Texture* t = CreateSoftTexture(renderer, argb->w, argb->h, std::move(pixels));
  SDL_FreeSurface(argb);
  return t;
}

void DestroySoftTexture(SDL_Texture* texture) {
  if (!texture) return;
  // Read and freed first: the user data cannot be reached once the texture is destroyed. Without
  // an image the pointer is null and the delete does nothing.
  FreeImage(SDL_GetTextureUserData(texture));
  SDL_DestroyTexture(texture);
}

const SoftImage* SoftImageOf(SDL_Texture* texture) {
  return texture ? static_cast<const SoftImage*>(SDL_GetTextureUserData(texture)) : nullptr;
}

// Draws `src` of the image into `dst`. Scaled or flipped copies gather each row texel by texel;
// upright copies at equal size work on the image's own rows and use their spans.
void SoftCopy(const SoftTarget& target, const SoftImage& image, SDL_Rect src, SDL_Rect dst, SDL_Color mod,
              BlendMode blend, bool flipX, bool flipY) {
  if (mod.a == 0 || src.w <= 0 || src.h <= 0) return;
  if (src.w != dst.w || src.h != dst.h || flipX || flipY) {
    // Each row gathered from its nearest texels (SDL's 16.16 steps, from the middle of the first).
    SDL_Rect d;
    // An empty `dst` also ends here, before its sides are divided by.
    if (!SDL_IntersectRect(&dst, &target.clip, &d)) return;
    // Source texels per target pixel in 16.16 fixed point. Four texels over eight pixels step by
    // 32768; with the half step added, pixels 0 and 1 read texel 0 and pixel 2 reads texel 1.
    const int64_t stepX = (static_cast<int64_t>(src.w) << 16) / dst.w, stepY = (static_cast<int64_t>(src.h) << 16) / dst.h;
    // Kept between calls to spare an allocation for each copy, and one for each thread so that
    // they do not share it.
    static thread_local std::vector<uint32_t> gathered;
    gathered.resize(static_cast<size_t>(d.w));
    for (int row = 0; row < d.h; ++row) {
      int ry = d.y + row - dst.y;
      // Mirrored within the whole of `dst`, not its clipped part, so that clipping does not shift
      // a flipped picture.
      if (flipY) ry = dst.h - 1 - ry;
      const int sy = std::clamp(src.y + static_cast<int>((ry * stepY + stepY / 2) >> 16), 0, image.height - 1);
      const uint32_t* from = image.argb.data() + static_cast<size_t>(sy) * static_cast<size_t>(image.width);
      for (int i = 0; i < d.w; ++i) {
        int rx = d.x + i - dst.x;
        if (flipX) rx = dst.w - 1 - rx;
        gathered[static_cast<size_t>(i)] =
            from[std::clamp(src.x + static_cast<int>((rx * stepX + stepX / 2) >> 16), 0, image.width - 1)];
      }
      CopySpan(Row(target.surface, d.y + row) + d.x, gathered.data(), d.w, mod, blend);
    }
    return;
  }
  // The source within the image, then the copy within the clip.
  SDL_Rect whole{0, 0, image.width, image.height}, s;
  if (!SDL_IntersectRect(&src, &whole, &s)) return;
  // Whatever was cut from the source's left or top moves the target by as much: src.x = -2 with
  // dst.x = 10 starts at image column 0 and screen column 12.
  const int x = dst.x + s.x - src.x, y = dst.y + s.y - src.y;
  SDL_Rect placed{x, y, s.w, s.h}, d;
  if (!SDL_IntersectRect(&placed, &target.clip, &d)) return;
  // The same for the clip: if it starts at 15 in that example, the copy begins at image column 3.
  const int sx = s.x + d.x - x, sy = s.y + d.y - y;
  const bool plainOver = White(mod) && blend != BlendMode::Additive;
  for (int row = 0; row < d.h; ++row) {
    // Only the row's pixels that are not clear, the opaque run among them copied as it is.
    const SoftImage::Span& span = image.rows[static_cast<size_t>(sy + row)];
    const int begin = std::max(sx, span.begin), end = std::min(sx + d.w, span.end);
    if (begin >= end) continue;
    // Shifted back by sx so that `to` and `from` take the same index, the image's column.
    uint32_t* to = Row(target.surface, d.y + row) + d.x - sx;
    const uint32_t* from = image.argb.data() + static_cast<size_t>(sy + row) * static_cast<size_t>(image.width);
    // The frame's rows lie far apart: the next one's first pixels are asked for ahead of need.
    if (row + 1 < d.h) __builtin_prefetch(Row(target.surface, d.y + row + 1) + d.x - sx + begin, 1);
    // Splits the row into blended, opaque and blended parts. With visible pixels 2 to 9, opaque
    // ones 4 to 7 and a copy starting at 5, the parts are 5–5, 5–7 and 7–9. When tinted or
    // additive, both marks sit at `end` and the first CopySpan takes the whole row.
    const int ob = plainOver ? std::clamp(span.opaqueBegin, begin, end) : end;
    const int oe = plainOver ? std::clamp(span.opaqueEnd, ob, end) : end;
    CopySpan(to + begin, from + begin, ob - begin, mod, blend);
    std::memcpy(to + ob, from + ob, static_cast<size_t>(oe - ob) * 4);
    CopySpan(to + oe, from + oe, end - oe, mod, blend);
  }
}

// Fills the part of `rect` inside the clip; zero alpha draws nothing.
void SoftFill(const SoftTarget& target, SDL_Rect rect, SDL_Color color, BlendMode blend) {
  SDL_Rect d;
  if (color.a == 0 || !SDL_IntersectRect(&rect, &target.clip, &d)) return;
  const uint32_t c = static_cast<uint32_t>(color.a) << 24 | static_cast<uint32_t>(color.r) << 16 |
                     static_cast<uint32_t>(color.g) << 8 | color.b;
  for (int row = 0; row < d.h; ++row) {
    uint32_t* p = Row(target.surface, d.y + row) + d.x;
    // An opaque colour hides the target, so it is stored without reading it. Adding still needs
    // the old pixels, even at full alpha.
    if (color.a == 255 && blend != BlendMode::Additive) std::fill_n(p, d.w, c);
    else FillSpan(p, d.w, c, blend);
  }
}

// Stretches the colours over the surface's full height rather than the clip's, so a clipped redraw
// shows the same gradient. With 100 colours on 200 rows, row 50 takes entry 25. The rows are
// written opaque.
void SoftRows(const SoftTarget& target, const std::vector<uint32_t>& rowColours) {
  if (rowColours.empty()) return;
  const int rows = target.surface->h;
  for (int y = target.clip.y; y < target.clip.y + target.clip.h; ++y) {
    const size_t at = std::min(rowColours.size() - 1, static_cast<size_t>(y) * rowColours.size() / static_cast<size_t>(rows));
    std::fill_n(Row(target.surface, y) + target.clip.x, target.clip.w, rowColours[at] | 0xFF000000u);
  }
}

}  // namespace korvane

namespace korvane {
namespace {

// The texel at (x, y), clamped to the image, with its colour multiplied by its alpha.
struct Premultiplied {
  // Colours run 0..255, already multiplied by alpha, while alpha itself runs 0..1.
  float r, g, b, a;
};
inline Premultiplied Texel(const SoftImage& image, int x, int y) {
  x = std::clamp(x, 0, image.width - 1);
  y = std::clamp(y, 0, image.height - 1);
  const uint32_t p = image.argb[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
  const float a = static_cast<float>(p >> 24) * (1.0f / 255);
  return {static_cast<float>(p >> 16 & 0xFF) * a, static_cast<float>(p >> 8 & 0xFF) * a, static_cast<float>(p & 0xFF) * a,
          a};
}

// Filtered between the four nearest texels, in premultiplied colour, so that the clear texels
// around a shape soften its edge instead of darkening it.
inline Premultiplied Sample(const SoftImage& image, float u, float v) {
  // Texel centres lie at half positions, hence the 0.5: on an image 4 wide, u = 0.5 gives 1.5,
  // midway between texels 1 and 2. At the border, Texel's clamping repeats the outermost texel.
  const float tx = u * static_cast<float>(image.width) - 0.5f, ty = v * static_cast<float>(image.height) - 0.5f;
  const float fx0 = std::floor(tx), fy0 = std::floor(ty);
  const float fx = tx - fx0, fy = ty - fy0;
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const Premultiplied p00 = Texel(image, x0, y0), p10 = Texel(image, x0 + 1, y0), p01 = Texel(image, x0, y0 + 1),
                      p11 = Texel(image, x0 + 1, y0 + 1);
  auto mix = [&](float Premultiplied::*c) {
    const float top = p00.*c + (p10.*c - p00.*c) * fx, bottom = p01.*c + (p11.*c - p01.*c) * fx;
    return top + (bottom - top) * fy;
  };
  return {mix(&Premultiplied::r), mix(&Premultiplied::g), mix(&Premultiplied::b), mix(&Premultiplied::a)};
}

// Twice the signed area of the triangle a, b, (x, y): zero on the line through a and b, with
// opposite signs on its two sides.
inline float Edge(SDL_FPoint a, SDL_FPoint b, float x, float y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); }

// Pixels exactly on an edge shared by two triangles belong to one of them: the edge's
// left or top side takes them.
inline bool OwnsTie(SDL_FPoint a, SDL_FPoint b) { return (a.y == b.y && b.x < a.x) || b.y > a.y; }

// Tests each pixel centre in the triangle's bounding box against the three edges, then blends the
// filtered, tinted texel there. v1 and v2 are copies because they may be swapped.
void Triangle(const SoftTarget& target, const SoftImage& image, const SDL_Vertex& v0, SDL_Vertex v1, SDL_Vertex v2,
              BlendMode blend) {
  float area = Edge(v0.position, v1.position, v2.position.x, v2.position.y);
  // No area means no pixels and would make the division below fail; a coordinate that is not
  // finite would spoil the casts to int.
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) {  // one winding for all
    std::swap(v1, v2);
    area = -area;
  }
  const SDL_FPoint p0 = v0.position, p1 = v1.position, p2 = v2.position;
  const auto lo = [](float a, float b, float c) { return std::min({a, b, c}); };
  const auto hi = [](float a, float b, float c) { return std::max({a, b, c}); };
  const int x0 = std::max(target.clip.x, static_cast<int>(std::floor(lo(p0.x, p1.x, p2.x))));
  const int x1 = std::min(target.clip.x + target.clip.w - 1, static_cast<int>(std::ceil(hi(p0.x, p1.x, p2.x))));
  const int y0 = std::max(target.clip.y, static_cast<int>(std::floor(lo(p0.y, p1.y, p2.y))));
  const int y1 = std::min(target.clip.y + target.clip.h - 1, static_cast<int>(std::ceil(hi(p0.y, p1.y, p2.y))));
  // With one winding, two triangles on either side of a shared edge run along it in opposite
  // directions. OwnsTie accepts just one direction, so a pixel on that edge is neither blended
  // twice nor left out.
  const bool tie0 = OwnsTie(p1, p2), tie1 = OwnsTie(p2, p0), tie2 = OwnsTie(p0, p1);
  const float inv = 1.0f / area;
  auto channel = [](const SDL_Color& c, int i) { return static_cast<float>(i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a); };
  const bool additive = blend == BlendMode::Additive;
  for (int y = y0; y <= y1; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * target.surface->pitch);
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      // Each value belongs to the corner opposite its edge. For corners (0, 0), (4, 0), (0, 4) the
      // area is 16, and the centre (0.5, 0.5) gives 12, 2 and 2, so weights of 0.75, 0.125 and
      // 0.125.
      const float w0 = Edge(p1, p2, px, py), w1 = Edge(p2, p0, px, py), w2 = Edge(p0, p1, px, py);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !tie0) || (w1 == 0 && !tie1) || (w2 == 0 && !tie2)) continue;
      const float l0 = w0 * inv, l1 = w1 * inv, l2 = w2 * inv;
      const Premultiplied t = Sample(image, l0 * v0.tex_coord.x + l1 * v1.tex_coord.x + l2 * v2.tex_coord.x,
                                     l0 * v0.tex_coord.y + l1 * v1.tex_coord.y + l2 * v2.tex_coord.y);
      float mod[4];
      for (int i = 0; i < 4; ++i)
        mod[i] = (l0 * channel(v0.color, i) + l1 * channel(v1.color, i) + l2 * channel(v2.color, i)) * (1.0f / 255);
      const float a = t.a * mod[3];
      if (a <= 0) continue;
      // The sample already carries its own alpha, so only the tint's alpha is multiplied in here.
      const float s[3] = {t.r * mod[0] * mod[3], t.g * mod[1] * mod[3], t.b * mod[2] * mod[3]};  // premultiplied
      uint32_t& d = row[x];
      // Over a target with alpha 0, a = 0.5 gives 127.5, rounded to 128; an opaque target stays at
      // 255. Adding keeps the target's alpha.
      uint32_t out = additive ? d & 0xFF000000u : static_cast<uint32_t>(std::lround(255 - (255 - static_cast<float>(d >> 24)) * (1 - a))) << 24;
      for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const float dc = static_cast<float>(d >> shift & 0xFF);
        // The source is not multiplied by `a` again, being premultiplied. A sum above 255 is held
        // by the clamp below.
        const float c = additive ? dc + s[i] : s[i] + dc * (1 - a);
        out |= static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
      }
      d = out;
    }
  }
}

}  // namespace

// Takes the indices in threes and in order, so later triangles blend over earlier ones; one or two
// left over are ignored. Each index must name an entry of `vertices`.
void SoftGeometry(const SoftTarget& target, const SoftImage& image, const std::vector<SDL_Vertex>& vertices,
                  const std::vector<int>& indices, BlendMode blend) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3)
    Triangle(target, image, vertices[static_cast<size_t>(indices[i])], vertices[static_cast<size_t>(indices[i + 1])],
             vertices[static_cast<size_t>(indices[i + 2])], blend);
}

}  // namespace korvane
