// How each kind of draw item becomes SDL draw calls. Axis-aligned quads go through
// SDL_RenderCopy, or on the software renderer straight into the frame's pixels when unscaled
// (soft_blit.h); turned or sheared ones, sliced images, trails and particle batches through
// SDL_RenderGeometry.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer_backend.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"

namespace korvane {
namespace {

// Without a material an item blends as plain alpha.
BlendMode BlendOf(const Material* m) { return m ? m->blendMode : BlendMode::Alpha; }

Color Multiply(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

// The sprite's rectangle as texture fractions (v down).
Rect SpriteUv(const Sprite& s) {
  // A missing or zero-sized texture counts as 1 × 1, which keeps the divisions valid. A 32 × 32
  // sprite at (64, 0) of a 256 × 128 texture gives {0.25, 0, 0.125, 0.25}.
  const Texture* t = s.texture();
  float tw = static_cast<float>(std::max(1, t ? t->width() : 1));
  float th = static_cast<float>(std::max(1, t ? t->height() : 1));
  Rect r = s.rect();
  return {r.x / tw, r.y / th, r.width / tw, r.height / th};
}


// SDL's software renderer takes two triangles that form an upright rectangle for a plain
// copy of their texture rectangle, which is wrong when the quad is turned a quarter (its
// texture runs sideways). A shear of a few thousandths of a pixel keeps such quads triangles.
Affine2 KeepQuarterTurnsTriangles(Affine2 m) {
  // Both diagonal terms must be tiny beside the off-diagonal ones, so only quarter turns either
  // way match. With a = d = 0 and b = 50, a becomes 0.1. The strict comparison leaves an all-zero
  // map alone.
  if (std::fabs(m.a) < 1e-3f * std::fabs(m.b) && std::fabs(m.d) < 1e-3f * std::fabs(m.c))
    m.a += 2e-3f * std::fabs(m.b);
  return m;
}

}  // namespace

// DrawList::Emit pairs each kind with the matching component type, and the painters' static_casts
// rely on that pairing.
void Renderer::Backend::Draw(const DrawItem& item) {
  switch (item.kind) {
    case DrawItem::Kind::Sprite: DrawSprite(item); break;
    case DrawItem::Kind::Image: DrawImage(item); break;
    case DrawItem::Kind::Text: DrawText(item); break;
    case DrawItem::Kind::Trail: DrawTrail(item); break;
    case DrawItem::Kind::Particles: DrawParticles(item); break;
  }
}

// Draws the triangles gathered in the shared vertices and indices, then empties both, so the next
// painter starts from a clear batch. Does nothing when no triangle was gathered, as when a
// software trail was made of upright pieces alone.
void Renderer::Backend::Submit(SDL_Texture* texture, BlendMode blend, bool turned) {
  if (indices.empty()) return;
  // SDL's software renderer samples turned textures at the nearest texel and steps their edges.
  if (const SoftImage* image = soft && turned ? SoftImageOf(texture) : nullptr) {
    // The soft path writes pixels directly, outside SDL's command queue. What is still queued has
    // to land first, or earlier items would end up on top of this one.
    FlushQueued();
    SoftGeometry(soft, *image, vertices, indices, blend);
    vertices.clear();
    indices.clear();
    return;
  }
  // SDL takes the blend mode from the texture, or from the renderer when there is none. Both rest
  // at SDL_BLENDMODE_BLEND between draws: a mode set here must be put back below, or later alpha
  // items would inherit it.
  if (blend != BlendMode::Alpha) {
    if (texture) SDL_SetTextureBlendMode(texture, ToSdlBlend(blend));
    else SDL_SetRenderDrawBlendMode(renderer, ToSdlBlend(blend));
  }
  SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
  if (blend != BlendMode::Alpha) {
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    else SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }
  vertices.clear();
  indices.clear();
}

// Draws one rectangle of the local plane. uv is in texture fractions with v down, and a null
// texture means a solid fill. Upright maps are drawn at once and leave the vertex batch untouched;
// all others are added to the batch and submitted with it.
void Renderer::Backend::Quad(SDL_Texture* texture, const Affine2& m, Rect local, Rect uv, SDL_Color color,
                             BlendMode blend) {
  if (color.a == 0 || local.width == 0 || local.height == 0) return;
  // The test for zero is exact: unrotated objects get true zeros from LocalAffine, while the
  // slightest turn or shear needs triangles.
  if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
    // Screen x grows with local x when a > 0; SDL's y runs down, so an upright quad has d > 0.
    Vector2 p0 = m.Apply({local.x, local.y}), p1 = m.Apply({local.xMax(), local.yMax()});
    // The corners are sorted because a mirrored map swaps them, and y is turned over to measure
    // from the top. In an output 600 high, a quad from y = 100 to 150 starts at 450 and is 50
    // high.
    SDL_FRect dst{std::min(p0.x, p1.x), static_cast<float>(outputHeight) - std::max(p0.y, p1.y), std::fabs(p1.x - p0.x),
                  std::fabs(p1.y - p0.y)};
    if (software) {
      // Whole pixels at both edges: a size off by a rounding error would send SDL's software
      // renderer down its scaling path, several times slower than a plain copy.
      float x0 = std::round(dst.x), y0 = std::round(dst.y);
      // The edges are rounded, not the size: x = 10.4 with width 20.3 covers 10 to 31, so 21
      // pixels. Quads that share an edge still meet without a gap.
      dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
    }
    if (!texture) {
      if (software && blend == BlendMode::Alpha) {
        FillBlended({static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)},
                    color);
        return;
      }
      SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
      if (blend != BlendMode::Alpha) SDL_SetRenderDrawBlendMode(renderer, ToSdlBlend(blend));
      SDL_RenderFillRectF(renderer, &dst);
      if (blend != BlendMode::Alpha) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // Back from fractions to whole texels. Rounding matters, since a float error that turns 64
    // into 63.99999 would lose a texel if it were truncated.
    SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.y * static_cast<float>(th))),
                 static_cast<int>(std::lround(uv.width * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.height * static_cast<float>(th)))};
    // A sliver of less than half a texel rounds to nothing and is skipped, such as an image of 100
    // texels filled to 0.004.
    if (src.w <= 0 || src.h <= 0) return;
    // The sizes in dst are absolute, so the mirroring held in the signs of a and d has to be
    // passed on as flip flags.
    int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
    if (const SoftImage* image = soft ? SoftImageOf(texture) : nullptr) {
      FlushQueued();
      SoftCopy(soft, *image, src,
               {static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)}, color,
               blend, (flip & SDL_FLIP_HORIZONTAL) != 0, (flip & SDL_FLIP_VERTICAL) != 0);
      return;
    }
    // Colour and alpha modulation stay on a texture after the draw, so both are set before each
    // copy; otherwise the tint of the last item using this texture would show.
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (blend != BlendMode::Alpha) SDL_SetTextureBlendMode(texture, ToSdlBlend(blend));
    if (flip) SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else SDL_RenderCopyF(renderer, texture, &src, &dst);
    if (blend != BlendMode::Alpha) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return;
  }
  const Affine2 mt = KeepQuarterTurnsTriangles(m);
  const int base = static_cast<int>(vertices.size());
  // Corners run bottom left, bottom right, top right, top left. Local y grows upwards and v
  // downwards, so the bottom corners take the larger v.
  const Vector2 corners[4] = {{local.x, local.y}, {local.xMax(), local.y}, {local.xMax(), local.yMax()},
                              {local.x, local.yMax()}};
  const SDL_FPoint uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y},
                             {uv.x, uv.y}};
  for (int i = 0; i < 4; ++i) vertices.push_back({ToSdl(mt.Apply(corners[i])), color, uvs[i]});
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  Submit(texture, blend, true);
}

void Renderer::Backend::DrawSprite(const DrawItem& item) {
  const auto& sr = static_cast<const SpriteRenderer&>(*item.component);
  const Sprite* sprite = sr.sprite.Get();
  if (!sprite) return;
  const Material* mat = sr.material.Get();
  SDL_Color color = ToSdlColor(sr.color, mat, item.alpha);
  SDL_Texture* tex = TextureFor(sprite->texture(), color);
  if (!tex) return;
  Vector2 size = sprite->worldSize();
  Vector2 pivot = sprite->pivot();
  // The pivot sits at the local origin: a 2 × 1 sprite with pivot (0.5, 0) covers x from -1 to 1
  // and y from 0 to 1.
  Rect local{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // The flip applies before the object's own map, so the sprite mirrors about its pivot, not its
  // centre. With the pivot at its left edge, a sprite 2 wide moves from 0..2 to -2..0.
  Affine2 m = item.toScreen * Affine2::Scale(sr.flipX ? -1.0f : 1.0f, sr.flipY ? -1.0f : 1.0f);
  Quad(tex, m, local, SpriteUv(*sprite), color, BlendOf(mat));
}

void Renderer::Backend::DrawImage(const DrawItem& item) {
  const auto& img = static_cast<const Image&>(*item.component);
  const Material* mat = img.material.Get();
  SDL_Color color = ToSdlColor(Multiply(img.color, img.stateTint), mat, item.alpha);
  BlendMode blend = BlendOf(mat);
  Rect r = item.rect;
  const Sprite* sprite = img.sprite.Get();
  SDL_Texture* tex = sprite ? TextureFor(sprite->texture(), color) : nullptr;
  // An image without a sprite is a solid rectangle, but one whose sprite has no texture to draw is
  // left out rather than shown as a block of colour.
  if (sprite && !tex) return;
  Rect uv = sprite ? SpriteUv(*sprite) : Rect{0, 0, 1, 1};

  if (img.type == Image::Type::Filled) {
    // Rectangle and texture are cut by the same fraction, so the sprite is cropped and not
    // squeezed. At 0.25 a horizontal fill 200 wide shows the left quarter of the sprite, 50 wide.
    // Every other method fills from the bottom. This branch returns before preserveAspect is
    // looked at.
    float f = Mathf::Clamp01(img.fillAmount);
    if (img.fillMethod == Image::FillMethod::Horizontal) {
      r.width *= f;
      uv.width *= f;
    } else {
      r.height *= f;
      uv.y += uv.height * (1 - f);  // v runs down: keep the bottom of the sprite
      uv.height *= f;
    }
    Quad(tex, item.toScreen, r, uv, color, blend);
    return;
  }
  if (img.type == Image::Type::Sliced && sprite && !sprite->border().IsZero()) {
    // Nine patches: the border keeps its size (texture pixels / density, in the item's
    // units), shrunk evenly when the rectangle is too small for it.
    SpriteBorder bpx = sprite->border();
    float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 1.0f;
    float bl = bpx.left / ppu, br = bpx.right / ppu, bb = bpx.bottom / ppu, bt = bpx.top / ppu;
    // Each axis shrinks on its own. Borders of 20 and 10 in a width of 20 get the factor 2/3 and
    // become 13.3 and 6.7, which leaves the middle column no width. The texture coordinates below
    // keep the full border.
    float sx = bl + br > r.width ? r.width / (bl + br) : 1.0f;
    float sy = bb + bt > r.height ? r.height / (bb + bt) : 1.0f;
    bl *= sx, br *= sx, bb *= sy, bt *= sy;
    const Texture* t = sprite->texture();
    float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
    const float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
    const float us[4] = {uv.x, uv.x + bpx.left / tw, uv.x + uv.width - bpx.right / tw, uv.x + uv.width};
    // ys climbs from the bottom while vs starts at the sprite's lower edge and decreases, so each
    // row of vertices meets its own row of texels.
    const float vs[4] = {uv.y + uv.height, uv.y + uv.height - bpx.bottom / th, uv.y + bpx.top / th, uv.y};
    const Affine2 m = KeepQuarterTurnsTriangles(item.toScreen);
    const int base = static_cast<int>(vertices.size());
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) vertices.push_back({ToSdl(m.Apply({xs[i], ys[j]})), color, {us[i], vs[j]}});
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        int v0 = base + j * 4 + i;
        // The 16 vertices lie row by row from the bottom, four to a row, so a cell's upper
        // neighbour is 4 further on. Cell i = 1, j = 2 starts at 9 and uses 9, 10, 14 and 9, 14,
        // 13.
        for (int k : {v0, v0 + 1, v0 + 5, v0, v0 + 5, v0 + 4}) indices.push_back(k);
      }
    Submit(tex, blend, item.toScreen.b != 0 || item.toScreen.c != 0);
    return;
  }
  if (img.preserveAspect && sprite) {
    Rect sr = sprite->rect();
    float aspect = sr.height > 0 ? sr.width / sr.height : 1.0f;
    // Fits the sprite's proportions inside the rectangle and centres it. A square sprite in 200 ×
    // 100 becomes 100 × 100, moved right by 50; in 100 × 200 it keeps the width and moves up by
    // 50.
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  Quad(tex, item.toScreen, r, uv, color, blend);
}

void Renderer::Backend::DrawText(const DrawItem& item) {
  const auto& text = static_cast<const Text&>(*item.component);
  if (text.text().empty()) return;
  const Affine2& m = item.toScreen;
  float scale = m.ScaleY();
  // Written as a negation so that a NaN scale is rejected too; the scale is a divisor further
  // down.
  if (!(scale > 1e-4f)) return;
  textKey.text.assign(text.richText ? StripRichText(text.text(), richScratch) : std::string_view(text.text()));
  // Text is rendered at its size on the screen and not stretched afterwards: font size 24 at scale
  // 1.5 asks for 36 pixels. Above 512 the text stops growing, because the box is computed from the
  // rendered size.
  textKey.pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale)), 1, 512);
  // A thin outline still gets one pixel, since 0 means no outline. In the same way a narrow
  // wrapping width stays at least 1, because 0 turns wrapping off.
  textKey.outlinePixels = text.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(text.outlineWidth * scale))) : 0;
  textKey.wrapPixels = text.wrap ? std::max(1, static_cast<int>(item.rect.width * scale)) : 0;
  float hx = AlignmentAcross(text.alignment);
  textKey.align = hx == 0 ? 0 : hx == 1 ? 2 : 1;
  const Material* mat = text.material.Get();
  SDL_Color fill = ToSdlColor(Multiply(text.color, text.stateTint), mat, item.alpha);
  SDL_Color outline = ToSdlColor(text.outlineColor, nullptr, item.alpha * static_cast<float>(fill.a) / 255.0f);
  auto packed = [](SDL_Color c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; };
  // When the colours are part of the rendered texture they belong in the key, and the tint turns
  // white so that they are not applied twice; alpha still comes from the tint. Text without an
  // outline gets a fixed outline colour, so its unused setting cannot split equal entries.
  if (texts->bakesColours()) {
    textKey.fillRgb = packed(fill);
    textKey.outlineRgb = textKey.outlinePixels > 0 ? packed(outline) : 0xFFFFFF;
    fill.r = fill.g = fill.b = outline.r = outline.g = outline.b = 255;
  }
  const Rect& r = item.rect;
  const bool fit = text.shrinkToFit && r.width > 0 && r.height > 0;
  const RenderedText* rt =
      fit ? texts->GetFitting(textKey, std::max(1, static_cast<int>(r.width * scale)),
                              std::max(1, static_cast<int>(r.height * scale)), frame)
          : texts->Get(textKey, frame);
  if (!rt) return;

  // The string's box in the element's plane, placed in the rectangle by the alignment.
  float w = static_cast<float>(rt->width) / scale, h = static_cast<float>(rt->height) / scale;
  // y grows upwards here, so the part below the text is what AlignmentDown leaves above it.
  Rect box{r.x + (r.width - w) * hx, r.y + (r.height - h) * (1 - AlignmentDown(text.alignment)), w, h};
  // The outline goes first so that the fill covers its inner part. Its quad is wider by the
  // outline on every side, converted back from pixels to local units.
  if (rt->outline) {
    float o = static_cast<float>(textKey.outlinePixels) / scale;
    Quad(rt->outline, m, Rect{box.x - o, box.y - o, box.width + 2 * o, box.height + 2 * o}, Rect{0, 0, 1, 1}, outline,
         BlendMode::Alpha);
  }
  Quad(rt->fill, m, box, Rect{0, 0, 1, 1}, fill, BlendOf(mat));
  textPlacements.push_back({&text, r, box, m, false});
}

void Renderer::Backend::DrawTrail(const DrawItem& item) {
  auto& trail = static_cast<TrailRenderer&>(*item.component);
  trail.Expire();
  const auto& points = trail.points();
  // A time of zero or less has to stop here, as ageAt divides by it. At least one point plus the
  // head also guarantees one segment.
  if (points.empty() || trail.time <= 0) return;
  // Trail points and the head are world positions, so they go through the space's map; the
  // object's own map would apply its transform a second time.
  const Affine2& m = item.spaceToScreen;
  const float pxPerUnit = m.ScaleY();
  const double now = Time::timeAsDouble();
  const Material* mat = trail.material.Get();
  // The ribbon starts at the object itself, so it never lags a frame behind.
  Vector3 head = trail.transform().position();
  // Index 0 is the head and index i is points[i - 1], so the ribbon joins the head to the first
  // stored point.
  const size_t n = points.size() + 1;
  auto pointAt = [&](size_t i) {
    Vector3 p = i == 0 ? head : points[i - 1].position;
    return m.Apply({p.x, p.y});
  };
  // Age as a fraction of the trail's time, which drives both width and colour. With time 0.5, a
  // point born 0.2 seconds ago is at 0.4; widths from 1 to 0 then give 0.6 units, or a half width
  // of 30 pixels at 100 pixels per unit.
  auto ageAt = [&](size_t i) {
    return i == 0 ? 0.0f : Mathf::Clamp01(static_cast<float>(now - points[i - 1].bornAt) / trail.time);
  };
  auto halfWidthAt = [&](float t) { return Mathf::LerpUnclamped(trail.startWidth, trail.endWidth, t) * 0.5f * pxPerUnit; };
  auto colorAt = [&](float t) { return ToSdlColor(trail.colorGradient.Evaluate(t), mat, item.alpha); };

  if (software) {
    // SDL's software renderer blends a triangle through a scratch surface the size of its
    // bounds: segments within about 14 degrees of upright (a volley's streaks) are drawn as
    // upright rectangles instead, each in its middle's colour and width.
    for (size_t i = 0; i + 1 < n; ++i) {
      Vector2 a = pointAt(i), b = pointAt(i + 1);
      float ta = ageAt(i), tb = ageAt(i + 1), tm = (ta + tb) * 0.5f;
      float half = halfWidthAt(tm);
      Vector2 d = b - a;
      if (std::fabs(d.x) <= 0.25f * std::fabs(d.y)) {
        float x = (a.x + b.x) * 0.5f;
        int left = static_cast<int>(std::lround(x - half)), right = static_cast<int>(std::lround(x + half));
        // Each end is rounded by itself, so two upright segments that share a point share its row
        // too: no gap, and no doubled blending between them.
        int top = outputHeight - static_cast<int>(std::lround(std::max(a.y, b.y)));
        int bottom = outputHeight - static_cast<int>(std::lround(std::min(a.y, b.y)));
        FillBlended({left, top, right - left, bottom - top}, colorAt(tm), BlendOf(mat));
        continue;
      }
      float len = d.Magnitude();
      Vector2 nrm = len > 1e-4f ? Vector2{-d.y / len, d.x / len} : Vector2{1, 0};
      float ha = halfWidthAt(ta), hb = halfWidthAt(tb);
      SDL_Color ca = colorAt(ta), cb = colorAt(tb);
      // Upright segments add no vertices, so the offset must come from the batch and not from i.
      const int base = static_cast<int>(vertices.size());
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
      vertices.push_back({ToSdl(a - nrm * ha), ca, {0, 0}});
      vertices.push_back({ToSdl(b - nrm * hb), cb, {0, 0}});
      vertices.push_back({ToSdl(b + nrm * hb), cb, {0, 0}});
      vertices.push_back({ToSdl(a + nrm * ha), ca, {0, 0}});
    }
    Submit(nullptr, BlendOf(mat));
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    Vector2 p = pointAt(i);
    // The direction runs from the previous point to the next, so neighbouring segments share one
    // edge at a bend. The two ends use their single segment.
    Vector2 dir = pointAt(std::min(i + 1, n - 1)) - pointAt(i > 0 ? i - 1 : 0);
    float len = dir.Magnitude();
    // Points that coincide give no direction; a fixed normal avoids dividing by zero.
    Vector2 normal = len > 1e-4f ? Vector2{-dir.y / len, dir.x / len} : Vector2{1, 0};
    float t = ageAt(i);
    float halfWidth = halfWidthAt(t);
    SDL_Color c = colorAt(t);
    vertices.push_back({ToSdl(p + normal * halfWidth), c, {0, 0}});
    vertices.push_back({ToSdl(p - normal * halfWidth), c, {0, 0}});
    if (i > 0) {
      // Two vertices per point, with no base offset: this relies on the batch being empty on
      // entry. For i = 1 the triangles are 0, 1, 3 and 0, 3, 2.
      int v = static_cast<int>(2 * i);
      for (int k : {v - 2, v - 1, v + 1, v - 2, v + 1, v}) indices.push_back(k);
    }
  }
  Submit(nullptr, BlendOf(mat));
}

void Renderer::Backend::DrawParticles(const DrawItem& item) {
  const auto& ps = static_cast<const ParticleSystem&>(*item.component);
  if (ps.particles().empty()) return;
  // Without a sprite, particles are plain squares.
  const Sprite* sprite = ps.sprite.Get();
  SDL_Texture* tex = sprite ? TextureFor(sprite->texture()) : nullptr;
  if (sprite && !tex) return;
  // Particles simulated in the world already hold positions in that space; the others are relative
  // to the object and need its full map.
  const Affine2& m = ps.main.simulationSpace == SimulationSpace::World ? item.spaceToScreen : item.toScreen;
  const float pxPerUnit = m.ScaleY();
  const Rect uv = sprite ? SpriteUv(*sprite) : Rect{0, 0, 1, 1};
  const Material* mat = ps.material.Get();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    // A particle without a lifetime counts as finished: it has its end size, and with fadeOut it
    // is invisible.
    float life = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    // Half the side in pixels. Size 2 with an end factor of 0.5, halfway through life, is 2 × 0.75
    // × 0.5 = 0.75 units, or 75 pixels at 100 per unit.
    float half = p.size * Mathf::LerpUnclamped(1.0f, ps.endSizeFactor, life) * 0.5f * pxPerUnit;
    Color c = p.color;
    if (ps.fadeOut) c.a *= 1 - life;
    SDL_Color sc = ToSdlColor(c, mat, item.alpha);
    if (sc.a == 0 || half <= 0) continue;
    // Only the centre goes through the map. The square is turned by the particle's own rotation,
    // so a turned object moves its particles without tilting them.
    Vector2 centre = m.Apply(p.position);
    // Spinning particles are kept out even at rotation 0, or they would snap to whole pixels for
    // that frame. Quad draws this upright map at once, so the turned particles gathered so far
    // stay in the batch.
    if (software && p.rotation == 0 && p.angularVelocity == 0) {
      // Upright particles as plain copies: SDL's software renderer spends more on turning a
      // quad of triangles back into a copy than on the copy.
      Quad(tex, Affine2{1, 0, 0, 1, centre.x, centre.y}, Rect{-half, -half, 2 * half, 2 * half}, uv, sc, BlendOf(mat));
      continue;
    }
    float rad = p.rotation * kDeg2Rad;
    // The columns are the square's half axes in pixels. At 90 degrees and half = 10 they are about
    // (0, 10) and (-10, 0), and the shear makes the first (0.02, 10).
    Affine2 turn = KeepQuarterTurnsTriangles({std::cos(rad) * half, std::sin(rad) * half, -std::sin(rad) * half,
                                              std::cos(rad) * half, 0, 0});
    Vector2 ax{turn.a, turn.b}, ay{turn.c, turn.d};
    const int base = static_cast<int>(vertices.size());
    vertices.push_back({ToSdl(centre - ax - ay), sc, {uv.x, uv.y + uv.height}});
    vertices.push_back({ToSdl(centre + ax - ay), sc, {uv.x + uv.width, uv.y + uv.height}});
    vertices.push_back({ToSdl(centre + ax + ay), sc, {uv.x + uv.width, uv.y}});
    vertices.push_back({ToSdl(centre - ax + ay), sc, {uv.x, uv.y}});
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
  }
  // All turned particles of the system go out in a single call, after and therefore above the
  // upright copies.
  Submit(tex, BlendOf(mat));
}

}  // namespace korvane
