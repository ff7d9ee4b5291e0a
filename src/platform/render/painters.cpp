// How each kind of draw item becomes SDL draw calls. Axis-aligned quads go through
// SDL_RenderCopy (the software renderer's fast path); turned or sheared ones, sliced images,
// trails and particle batches through SDL_RenderGeometry.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer_backend.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"

namespace korvane {
namespace {

SDL_BlendMode ToSdlBlend(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }
BlendMode BlendOf(const Material* m) { return m ? m->blendMode : BlendMode::Alpha; }

Color Tinted(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

// The sprite's rectangle as texture fractions (v down).
Rect SpriteUv(const Sprite& s) {
  const Texture* t = s.texture();
  float tw = static_cast<float>(std::max(1, t ? t->width() : 1));
  float th = static_cast<float>(std::max(1, t ? t->height() : 1));
  Rect r = s.rect();
  return {r.x / tw, r.y / th, r.width / tw, r.height / th};
}

float HorizontalFraction(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}
// 0 bottom, 0.5 middle, 1 top.
float VerticalFraction(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: return 1;
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    default: return 0;
  }
}

// SDL's software renderer takes two triangles that form an upright rectangle for a plain
// copy of their texture rectangle, which is wrong when the quad is turned a quarter (its
// texture runs sideways). A shear of a few thousandths of a pixel keeps such quads triangles.
Affine2 KeepQuarterTurnsTriangles(Affine2 m) {
  if (std::fabs(m.a) < 1e-3f * std::fabs(m.b) && std::fabs(m.d) < 1e-3f * std::fabs(m.c))
    m.a += 2e-3f * std::fabs(m.b);
  return m;
}

}  // namespace

void Renderer::Backend::Draw(const DrawItem& item) {
  switch (item.kind) {
    case DrawItem::Kind::Sprite: DrawSprite(item); break;
    case DrawItem::Kind::Image: DrawImage(item); break;
    case DrawItem::Kind::Text: DrawText(item); break;
    case DrawItem::Kind::Trail: DrawTrail(item); break;
    case DrawItem::Kind::Particles: DrawParticles(item); break;
  }
}

void Renderer::Backend::Submit(SDL_Texture* texture, BlendMode blend) {
  if (indices.empty()) return;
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

void Renderer::Backend::Quad(SDL_Texture* texture, const Affine2& m, Rect local, Rect uv, SDL_Color color,
                             BlendMode blend) {
  if (color.a == 0 || local.width == 0 || local.height == 0) return;
  if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
    // Screen x grows with local x when a > 0; SDL's y runs down, so an upright quad has d > 0.
    Vector2 p0 = m.Apply({local.x, local.y}), p1 = m.Apply({local.xMax(), local.yMax()});
    SDL_FRect dst{std::min(p0.x, p1.x), static_cast<float>(outputHeight) - std::max(p0.y, p1.y), std::fabs(p1.x - p0.x),
                  std::fabs(p1.y - p0.y)};
    if (!texture) {
      SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
      if (blend != BlendMode::Alpha) SDL_SetRenderDrawBlendMode(renderer, ToSdlBlend(blend));
      SDL_RenderFillRectF(renderer, &dst);
      if (blend != BlendMode::Alpha) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.y * static_cast<float>(th))),
                 static_cast<int>(std::lround(uv.width * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.height * static_cast<float>(th)))};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (blend != BlendMode::Alpha) SDL_SetTextureBlendMode(texture, ToSdlBlend(blend));
    int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
    if (flip) SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else SDL_RenderCopyF(renderer, texture, &src, &dst);
    if (blend != BlendMode::Alpha) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return;
  }
  const Affine2 mt = KeepQuarterTurnsTriangles(m);
  const int base = static_cast<int>(vertices.size());
  const Vector2 corners[4] = {{local.x, local.y}, {local.xMax(), local.y}, {local.xMax(), local.yMax()},
                              {local.x, local.yMax()}};
  const SDL_FPoint uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y},
                             {uv.x, uv.y}};
  for (int i = 0; i < 4; ++i) vertices.push_back({ToSdl(mt.Apply(corners[i])), color, uvs[i]});
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  Submit(texture, blend);
}

void Renderer::Backend::DrawSprite(const DrawItem& item) {
  const auto& sr = static_cast<const SpriteRenderer&>(*item.component);
  const Sprite* sprite = sr.sprite.Get();
  if (!sprite) return;
  SDL_Texture* tex = TextureFor(sprite->texture());
  if (!tex) return;
  Vector2 size = sprite->worldSize();
  Vector2 pivot = sprite->pivot();
  Rect local{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  Affine2 m = item.toScreen * Affine2::Scale(sr.flipX ? -1.0f : 1.0f, sr.flipY ? -1.0f : 1.0f);
  const Material* mat = sr.material.Get();
  Quad(tex, m, local, SpriteUv(*sprite), ToSdlColor(sr.color, mat, item.alpha), BlendOf(mat));
}

void Renderer::Backend::DrawImage(const DrawItem& item) {
  const auto& img = static_cast<const Image&>(*item.component);
  const Material* mat = img.material.Get();
  SDL_Color color = ToSdlColor(Tinted(img.color, img.stateTint), mat, item.alpha);
  BlendMode blend = BlendOf(mat);
  Rect r = item.rect;
  const Sprite* sprite = img.sprite.Get();
  SDL_Texture* tex = sprite ? TextureFor(sprite->texture()) : nullptr;
  if (sprite && !tex) return;
  Rect uv = sprite ? SpriteUv(*sprite) : Rect{0, 0, 1, 1};

  if (img.type == Image::Type::Filled) {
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
    float sx = bl + br > r.width ? r.width / (bl + br) : 1.0f;
    float sy = bb + bt > r.height ? r.height / (bb + bt) : 1.0f;
    bl *= sx, br *= sx, bb *= sy, bt *= sy;
    const Texture* t = sprite->texture();
    float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
    const float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
    const float us[4] = {uv.x, uv.x + bpx.left / tw, uv.x + uv.width - bpx.right / tw, uv.x + uv.width};
    const float vs[4] = {uv.y + uv.height, uv.y + uv.height - bpx.bottom / th, uv.y + bpx.top / th, uv.y};
    const Affine2 m = KeepQuarterTurnsTriangles(item.toScreen);
    const int base = static_cast<int>(vertices.size());
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) vertices.push_back({ToSdl(m.Apply({xs[i], ys[j]})), color, {us[i], vs[j]}});
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        int v0 = base + j * 4 + i;
        for (int k : {v0, v0 + 1, v0 + 5, v0, v0 + 5, v0 + 4}) indices.push_back(k);
      }
    Submit(tex, blend);
    return;
  }
  if (img.preserveAspect && sprite) {
    Rect sr = sprite->rect();
    float aspect = sr.height > 0 ? sr.width / sr.height : 1.0f;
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
  if (!(scale > 1e-4f)) return;
  textKey.text.assign(text.richText ? StripRichText(text.text(), richScratch) : std::string_view(text.text()));
  textKey.pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale)), 1, 512);
  textKey.outlinePixels = text.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(text.outlineWidth * scale))) : 0;
  textKey.wrapPixels = text.wrap ? std::max(1, static_cast<int>(item.rect.width * scale)) : 0;
  float hx = HorizontalFraction(text.alignment);
  textKey.align = hx == 0 ? 0 : hx == 1 ? 2 : 1;
  const RenderedText* rt = texts->Get(textKey, frame);
  if (!rt) return;

  // The string's box in the element's plane, placed in the rectangle by the alignment.
  float w = static_cast<float>(rt->width) / scale, h = static_cast<float>(rt->height) / scale;
  const Rect& r = item.rect;
  Rect box{r.x + (r.width - w) * hx, r.y + (r.height - h) * VerticalFraction(text.alignment), w, h};
  const Material* mat = text.material.Get();
  Color fill = Tinted(text.color, text.stateTint);
  if (rt->outline) {
    float o = static_cast<float>(textKey.outlinePixels) / scale;
    Color oc = text.outlineColor;
    oc.a *= fill.a;
    Quad(rt->outline, m, Rect{box.x - o, box.y - o, box.width + 2 * o, box.height + 2 * o}, Rect{0, 0, 1, 1},
         ToSdlColor(oc, nullptr, item.alpha), BlendMode::Alpha);
  }
  Quad(rt->fill, m, box, Rect{0, 0, 1, 1}, ToSdlColor(fill, mat, item.alpha), BlendOf(mat));
}

void Renderer::Backend::DrawTrail(const DrawItem& item) {
  auto& trail = static_cast<TrailRenderer&>(*item.component);
  trail.Expire();
  const auto& points = trail.points();
  if (points.empty() || trail.time <= 0) return;
  const Affine2& m = item.spaceToScreen;
  const float pxPerUnit = m.ScaleY();
  const double now = Time::timeAsDouble();
  const Material* mat = trail.material.Get();
  // The ribbon starts at the object itself, so it never lags a frame behind.
  Vector3 head = trail.transform().position();
  const size_t n = points.size() + 1;
  auto pointAt = [&](size_t i) {
    Vector3 p = i == 0 ? head : points[i - 1].position;
    return m.Apply({p.x, p.y});
  };
  auto ageAt = [&](size_t i) {
    return i == 0 ? 0.0f : Mathf::Clamp01(static_cast<float>(now - points[i - 1].bornAt) / trail.time);
  };
  for (size_t i = 0; i < n; ++i) {
    Vector2 p = pointAt(i);
    Vector2 dir = pointAt(std::min(i + 1, n - 1)) - pointAt(i > 0 ? i - 1 : 0);
    float len = dir.Magnitude();
    Vector2 normal = len > 1e-4f ? Vector2{-dir.y / len, dir.x / len} : Vector2{1, 0};
    float t = ageAt(i);
    float halfWidth = Mathf::LerpUnclamped(trail.startWidth, trail.endWidth, t) * 0.5f * pxPerUnit;
    SDL_Color c = ToSdlColor(trail.colorGradient.Evaluate(t), mat, item.alpha);
    vertices.push_back({ToSdl(p + normal * halfWidth), c, {0, 0}});
    vertices.push_back({ToSdl(p - normal * halfWidth), c, {0, 0}});
    if (i > 0) {
      int v = static_cast<int>(2 * i);
      for (int k : {v - 2, v - 1, v + 1, v - 2, v + 1, v}) indices.push_back(k);
    }
  }
  Submit(nullptr, BlendOf(mat));
}

void Renderer::Backend::DrawParticles(const DrawItem& item) {
  const auto& ps = static_cast<const ParticleSystem&>(*item.component);
  if (ps.particles().empty()) return;
  const Sprite* sprite = ps.sprite.Get();
  if (!sprite) sprite = SpriteLibrary::Get("Dot");
  SDL_Texture* tex = sprite ? TextureFor(sprite->texture()) : nullptr;
  if (!tex) return;
  const Affine2& m = ps.main.simulationSpace == SimulationSpace::World ? item.spaceToScreen : item.toScreen;
  const float pxPerUnit = m.ScaleY();
  const Rect uv = SpriteUv(*sprite);
  const Material* mat = ps.material.Get();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    float life = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    float half = p.size * Mathf::LerpUnclamped(1.0f, ps.endSizeFactor, life) * 0.5f * pxPerUnit;
    Color c = p.color;
    if (ps.fadeOut) c.a *= 1 - life;
    SDL_Color sc = ToSdlColor(c, mat, item.alpha);
    if (sc.a == 0 || half <= 0) continue;
    Vector2 centre = m.Apply(p.position);
    float rad = p.rotation * kDeg2Rad;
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
  Submit(tex, BlendOf(mat));
}

}  // namespace korvane
