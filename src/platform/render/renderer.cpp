#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/png_file.h"
#include "platform/render/renderer_backend.h"
#include "platform/render/sky.h"
#include "platform/render/sprite.h"

namespace korvane {
namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

SDL_Color ToSdlColor(Color c, const Material* material, float alpha) {
  if (material && material->HasColor("_Color")) {
    Color t = material->GetColor("_Color");
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a * alpha)};
}

Color FrameCapture::At(int x, int yUp) const {
  int row = height - 1 - yUp;
  if (x < 0 || x >= width || row < 0 || row >= height) return Color::Clear();
  uint32_t p = argb[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  auto ch = [&](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
  return {ch(16), ch(8), ch(0), ch(24)};
}

Renderer::Backend::~Backend() {
  texts.reset();
  for (auto& [key, u] : textures) SDL_DestroyTexture(u.texture);
  for (auto& [key, t] : tinted) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : tiles) SDL_DestroyTexture(t);
  if (sky) SDL_DestroyTexture(sky);
  if (reduced) SDL_DestroyTexture(reduced);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
}

Renderer::Renderer(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  SDL_RendererInfo info;
  backend_->software = SDL_GetRendererInfo(backend_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  backend_->texts = std::make_unique<TextCache>(backend_->renderer, backend_->software);
  SDL_SetRenderDrawBlendMode(backend_->renderer, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string& error) {
  auto b = std::make_unique<Backend>();
  b->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (b->surface) b->renderer = SDL_CreateSoftwareRenderer(b->surface);
  if (!b->renderer) {
    error = std::string("cannot create an offscreen renderer of ") + std::to_string(width) + "x" +
            std::to_string(height) + ": " + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(b)));
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window, bool vsync, std::string& error) {
  auto b = std::make_unique<Backend>();
  b->window = window;
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  b->renderer = SDL_CreateRenderer(window, -1, flags);
  if (!b->renderer) b->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!b->renderer) {
    error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(b)));
}

Vector2 Renderer::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(backend_->renderer, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::SetVSync(bool on) { SDL_RenderSetVSync(backend_->renderer, on ? 1 : 0); }

void Renderer::Trim() {
  backend_->texts->Clear();
  for (auto& [key, u] : backend_->textures) SDL_DestroyTexture(u.texture);
  backend_->textures.clear();
  for (auto& [key, t] : backend_->tinted) SDL_DestroyTexture(t.texture);
  backend_->tinted.clear();
  for (auto& [key, t] : backend_->tiles) SDL_DestroyTexture(t);
  backend_->tiles.clear();
}

const std::vector<TextPlacement>& Renderer::textPlacements() const { return backend_->textPlacements; }

RenderStats Renderer::stats() const {
  return {static_cast<int>(drawList_.items().size()), backend_->texts->renders(), backend_->pictureWidth,
          backend_->outputHeight};
}

void Renderer::RenderFrame(bool withWorld) {
  Backend& b = *backend_;
  const Vector2 output = outputSize();
  // A reduced resolution draws the frame into a smaller picture, stretched over the output
  // at the end: the same frame as a smaller screen would show, with fewer pixels to fill.
  SDL_Texture* reduced = b.ReducedTarget(static_cast<int>(output.x), static_cast<int>(output.y));
  if (reduced) SDL_SetRenderTarget(b.renderer, reduced);
  Vector2 size = output;
  if (reduced) {
    int w = 0, h = 0;
    SDL_QueryTexture(reduced, nullptr, nullptr, &w, &h);
    size = {static_cast<float>(w), static_cast<float>(h)};
  }
  b.pictureWidth = static_cast<int>(size.x);
  b.outputHeight = static_cast<int>(size.y);
  drawList_.Build(size);
  b.textPlacements.clear();

  // The sky is opaque and full-screen: nothing to clear under it.
  if (RenderSettings::clearColor || !RenderSettings::skybox || !b.DrawSky()) {
    Color bg = RenderSettings::clearColor.value_or(RenderSettings::background);
    SDL_SetRenderDrawColor(b.renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
    SDL_RenderClear(b.renderer);
  }
  const std::vector<DrawItem>& items = drawList_.items();
  const size_t world = drawList_.worldItemCount();
  for (size_t i = withWorld ? 0 : world; i < items.size(); ++i) {
    if (i == world)
      for (TextPlacement& p : b.textPlacements) p.world = true;
    b.Draw(items[i]);
  }
  if (items.size() == world)
    for (TextPlacement& p : b.textPlacements) p.world = true;
  if (reduced) {
    SDL_SetRenderTarget(b.renderer, nullptr);
    SDL_RenderCopy(b.renderer, reduced, nullptr, nullptr);
  }
  if (b.window) SDL_RenderPresent(b.renderer);
  else SDL_RenderFlush(b.renderer);

  ++b.frame;
  b.texts->Evict(b.frame);
  b.EvictTints();
  if (b.frame % 600 == 0) b.DropStaleTextures();
}

SDL_Texture* Renderer::Backend::ReducedTarget(int fullWidth, int fullHeight) {
  const RenderSettings::Size want = RenderSettings::RenderSize(fullWidth, fullHeight);
  if (want.width >= fullWidth && want.height >= fullHeight) return nullptr;
  if (reduced) {
    int w = 0, h = 0;
    SDL_QueryTexture(reduced, nullptr, nullptr, &w, &h);
    if (w == want.width && h == want.height) return reduced;
    SDL_DestroyTexture(reduced);
    reduced = nullptr;
  }
  reduced = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, want.width, want.height);
  if (!reduced) {
    // Drawn at full size instead; said once, not every frame.
    if (!reducedRefused) Log::Warning(std::string("cannot draw at a reduced resolution: ") + SDL_GetError());
    reducedRefused = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(reduced, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(reduced, SDL_ScaleModeLinear);
  return reduced;
}

bool Renderer::Backend::DrawSky() {
  const Material& m = *RenderSettings::skybox;
  Color c1 = m.GetColor(kSkyColor1), c2 = m.GetColor(kSkyColor2);
  float key[9] = {c1.r, c1.g, c1.b, c2.r, c2.g, c2.b, m.GetFloat(kSkyExponent), static_cast<float>(outputHeight), 1};
  int rows = std::max(1, outputHeight);
  if (!sky || !std::equal(std::begin(key), std::end(key), std::begin(skyKey))) {
    int texHeight = 0;
    if (sky) SDL_QueryTexture(sky, nullptr, nullptr, nullptr, &texHeight);
    if (sky && texHeight != rows) {
      SDL_DestroyTexture(sky);
      sky = nullptr;
    }
    if (!sky) {
      sky = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1, rows);
      if (!sky) return false;
      SDL_SetTextureBlendMode(sky, SDL_BLENDMODE_NONE);
    }
    // One texel per screen row: the sky's bend is exact, not interpolated.
    FillSkyRows(m, rows, skyRows);
    SDL_UpdateTexture(sky, nullptr, skyRows.data(), static_cast<int>(sizeof(uint32_t)));
    std::copy(std::begin(key), std::end(key), std::begin(skyKey));
  }
  return SDL_RenderCopy(renderer, sky, nullptr, nullptr) == 0;
}

SDL_Texture* Renderer::Backend::TextureFor(Texture* texture) {
  if (!texture || texture->pixels().empty()) return nullptr;
  ObjectHandle h = texture->Handle();
  uint64_t key = static_cast<uint64_t>(h.index) << 32 | h.generation;
  Uploaded& u = textures[key];
  if (u.texture && u.revision == texture->revision()) return u.texture;
  int w = texture->width(), hgt = texture->height();
  if (u.texture) {
    int tw = 0, th = 0;
    SDL_QueryTexture(u.texture, nullptr, nullptr, &tw, &th);
    if (tw != w || th != hgt) {
      SDL_DestroyTexture(u.texture);
      u.texture = nullptr;
    }
  }
  if (!u.texture) {
    u.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, hgt);
    if (!u.texture) {
      Log::Error("cannot upload texture '" + texture->name() + "': " + SDL_GetError());
      textures.erase(key);
      return nullptr;
    }
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    // Smooth when magnified or turned; SDL's software renderer blends even unscaled copies
    // more slowly in this mode, and its art is drawn at the size it is shown.
    if (!software) SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
  }
  std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(hgt));
  const uint8_t* src = texture->pixels().data();
  for (size_t i = 0; i < argb.size(); ++i, src += 4)
    argb[i] = static_cast<uint32_t>(src[3]) << 24 | static_cast<uint32_t>(src[0]) << 16 |
              static_cast<uint32_t>(src[1]) << 8 | src[2];
  SDL_UpdateTexture(u.texture, nullptr, argb.data(), w * 4);
  u.revision = texture->revision();
  return u.texture;
}

SDL_Texture* Renderer::Backend::TextureFor(Texture* texture, SDL_Color& color) {
  SDL_Texture* plain = TextureFor(texture);
  if (!plain || !software || (color.r == 255 && color.g == 255 && color.b == 255)) return plain;
  ObjectHandle h = texture->Handle();
  TintKey key{static_cast<uint64_t>(h.index) << 32 | h.generation, texture->revision(),
              static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 | color.b};
  Tinted& t = tinted[key];
  t.lastUsedFrame = frame;
  if (!t.texture) {
    const int w = texture->width(), hgt = texture->height();
    t.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, hgt);
    if (!t.texture) {
      tinted.erase(key);
      return plain;
    }
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    tintScratch.resize(static_cast<size_t>(w) * static_cast<size_t>(hgt));
    const uint8_t* src = texture->pixels().data();
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint32_t>((a * b + 127) / 255); };
    for (size_t i = 0; i < tintScratch.size(); ++i, src += 4)
      tintScratch[i] = static_cast<uint32_t>(src[3]) << 24 | mul(src[0], color.r) << 16 | mul(src[1], color.g) << 8 |
                       mul(src[2], color.b);
    SDL_UpdateTexture(t.texture, nullptr, tintScratch.data(), w * 4);
  }
  color.r = color.g = color.b = 255;
  return t.texture;
}

void Renderer::Backend::FillBlended(SDL_Rect rect, SDL_Color color, BlendMode blend) {
  if (rect.w <= 0 || rect.h <= 0 || color.a == 0) return;
  const bool additive = blend == BlendMode::Additive;
  if (color.a == 255 && !additive) {  // opaque: a plain fill, nothing to blend
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, 255);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return;
  }
  constexpr int kTile = 64;
  SDL_Texture* tile = nullptr;
  if (software) {
    uint32_t key = static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 | color.b |
                   static_cast<uint32_t>(color.a >> 3) << 24;
    auto it = tiles.find(key);
    if (it == tiles.end() && tiles.size() < 1024) {
      SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTile, kTile);
      if (t) {
        uint32_t a = (color.a >> 3) * 255u / 31u;
        tintScratch.assign(kTile * kTile, a << 24 | (key & 0xFFFFFFu));
        SDL_UpdateTexture(t, nullptr, tintScratch.data(), kTile * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      }
      it = tiles.emplace(key, t).first;
    }
    if (it != tiles.end()) tile = it->second;
  }
  if (!tile) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    if (additive) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
    SDL_RenderFillRect(renderer, &rect);
    if (additive) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return;
  }
  // Tiles are shared by both modes: the mode is the copy's, not the tile's.
  if (additive) SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_ADD);
  for (int y = rect.y; y < rect.y + rect.h; y += kTile)
    for (int x = rect.x; x < rect.x + rect.w; x += kTile) {
      SDL_Rect part{x, y, std::min(kTile, rect.x + rect.w - x), std::min(kTile, rect.y + rect.h - y)};
      SDL_Rect src{0, 0, part.w, part.h};
      SDL_RenderCopy(renderer, tile, &src, &part);
    }
  if (additive) SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_BLEND);
}

void Renderer::Backend::EvictTints() {
  constexpr size_t kKeepAtMost = 512;
  constexpr int kUnusedFrames = 60;
  if (tinted.size() <= kKeepAtMost) return;
  for (auto it = tinted.begin(); it != tinted.end();) {
    if (frame - it->second.lastUsedFrame > kUnusedFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = tinted.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Backend::DropStaleTextures() {
  for (auto it = textures.begin(); it != textures.end();) {
    ObjectHandle h{static_cast<uint32_t>(it->first >> 32), static_cast<uint32_t>(it->first)};
    if (!Object::Resolve(h)) {
      SDL_DestroyTexture(it->second.texture);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

FrameCapture Renderer::Capture() const {
  FrameCapture f;
  Vector2 size = outputSize();
  f.width = static_cast<int>(size.x);
  f.height = static_cast<int>(size.y);
  f.argb.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
  if (SDL_RenderReadPixels(backend_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, f.argb.data(), f.width * 4) != 0)
    Log::Error(std::string("cannot read the frame back: ") + SDL_GetError());
  return f;
}

bool Renderer::SavePng(const std::filesystem::path& path, std::string& error) const {
  FrameCapture f = Capture();
  return WritePng(path, f.width, f.height, f.argb.data(), PngPixels::Argb32, error);
}

}  // namespace korvane
