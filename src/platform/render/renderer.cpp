/*
 * Draws frames through SDL, into an offscreen surface or a window. RenderFrame chooses the target,
 * builds the draw list for its size, paints the sky or a plain background, then draws the world
 * items and the rest on top. The backend owns the SDL objects and caches uploaded textures by
 * object handle, plus tinted copies for software rendering; its frame counter decides when unused
 * entries go. With a software renderer some drawing writes straight into the surface, which needs
 * SDL's queued commands flushed first. Capture and SavePng read the output back.
 */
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
// Values outside 0 to 1 are clamped first, as they would wrap around in a byte. 0.5 gives 127.5,
// which rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

SDL_BlendMode ToSdlBlend(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// The material's colour multiplies all four channels, while `alpha` scales only the opacity. A red
// of 0.5 under a material red of 0.5 becomes 0.25, byte 64.
SDL_Color ToSdlColor(Color c, const Material* material, float alpha) {
  if (material && material->HasColor("_Color")) {
    Color t = material->GetColor("_Color");
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a * alpha)};
}

Color FrameCapture::At(int x, int yUp) const {
  // Rows are stored from the top while yUp counts from the bottom: in a picture 100 high, yUp 0 is
  // row 99. Points outside the picture read as clear.
  int row = height - 1 - yUp;
  if (x < 0 || x >= width || row < 0 || row >= height) return Color::Clear();
  uint32_t p = argb[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  auto ch = [&](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
  return {ch(16), ch(8), ch(0), ch(24)};
}

// Textures belong to the renderer, so they go before it, and the surface goes last because an
// offscreen renderer draws into it. The window is not destroyed here; it stays with the caller.
Renderer::Backend::~Backend() {
  texts.reset();
  for (auto& [key, u] : textures) DestroySoftTexture(u.texture);
  for (auto& [key, t] : tinted) DestroySoftTexture(t.texture);
  if (sky) SDL_DestroyTexture(sky);
  if (reduced) SDL_DestroyTexture(reduced);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
}

Renderer::Renderer(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  SDL_RendererInfo info;
  // The software flag must be known before the text cache is made, and `renderer` must already be
  // set, which both factories check.
  backend_->software = SDL_GetRendererInfo(backend_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  backend_->texts = std::make_unique<TextCache>(backend_->renderer, backend_->software);
  SDL_SetRenderDrawBlendMode(backend_->renderer, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string& error) {
  auto b = std::make_unique<Backend>();
  b->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // If the surface could not be made, the renderer stays null too, so one check covers both
  // failures. On return the backend's destructor frees whatever was created.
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
  // Without an accelerated renderer the window gets SDL's software one, and the constructor then
  // turns on the software paths.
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

bool Renderer::SetVSync(bool on) { return SDL_RenderSetVSync(backend_->renderer, on ? 1 : 0) == 0; }

void Renderer::Trim() {
  // What nothing draws any more goes; what the next scene draws again (the same art, mostly the
  // same labels) stays, so that a scene load does not upload and render it all anew. Fonts stay.
  Backend& b = *backend_;
  b.texts->DropUnused(b.frame);
  b.DropStaleTextures();
  b.DropUnusedTints();
}

const std::vector<TextPlacement>& Renderer::textPlacements() const { return backend_->textPlacements; }

RenderStats Renderer::stats() const {
  // The size is that of the last picture drawn, so at a reduced resolution it is smaller than the
  // output.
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
  // Direct writes go to the output's own surface, so they are off while the frame is drawn into
  // the reduced texture. DrawSky relies on both this and outputHeight being set by now.
  b.soft = reduced ? SoftTarget{} : b.SoftTargetNow();
  drawList_.Build(size);
  b.textPlacements.clear();

  // The sky is opaque and full-screen: nothing to clear under it.
  if (RenderSettings::clearColor || !RenderSettings::skybox || !b.DrawSky()) {
    // Reached when a clear colour is set, when there is no skybox, or when the sky could not be
    // drawn.
    Color bg = RenderSettings::clearColor.value_or(RenderSettings::background);
    SDL_SetRenderDrawColor(b.renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
    SDL_RenderClear(b.renderer);
  }
  const std::vector<DrawItem>& items = drawList_.items();
  const size_t world = drawList_.worldItemCount();
  for (size_t i = withWorld ? 0 : world; i < world; ++i) b.Draw(items[i]);
  // Must stay between the two loops: the placements recorded so far come from world items, those
  // added later do not.
  for (TextPlacement& p : b.textPlacements) p.world = true;
  for (size_t i = world; i < items.size(); ++i) b.Draw(items[i]);
  if (reduced) {
    // The target goes back to the output before the copy, since a texture cannot be copied while
    // it is the one being drawn into.
    SDL_SetRenderTarget(b.renderer, nullptr);
    SDL_RenderCopy(b.renderer, reduced, nullptr, nullptr);
  }
  // Offscreen there is nothing to present, but queued commands still have to reach the surface.
  if (b.window) SDL_RenderPresent(b.renderer);
  else SDL_RenderFlush(b.renderer);

  ++b.frame;
  b.texts->Evict(b.frame);
  b.EvictTints();
  if (b.frame % 600 == 0) b.DropStaleTextures();
}

// Returns null when the frame should be drawn at full size. Otherwise the same texture serves
// frame after frame and is remade only when the wanted size changes, as after a window resize.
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
  // The picture replaces the output outright, so its alpha must not mix with what was there.
  SDL_SetTextureBlendMode(reduced, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(reduced, SDL_ScaleModeLinear);
  return reduced;
}

// An empty target sends drawing through SDL instead. Direct writes need a software renderer, a
// surface that needs no locking, and one of two 32-bit layouts with red, green and blue in the
// same bits. It is asked for each frame because SDL replaces a window's surface on resize.
SoftTarget Renderer::Backend::SoftTargetNow() const {
  if (!software) return {};
  SDL_Surface* s = surface ? surface : window ? SDL_GetWindowSurface(window) : nullptr;
  if (!s || SDL_MUSTLOCK(s) || !s->pixels) return {};
  const Uint32 format = s->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return {};
  return {s, {0, 0, s->w, s->h}};
}

bool Renderer::Backend::DrawSky() {
  const Material& m = *RenderSettings::skybox;
  Color c1 = m.GetColor(kSkyColor1), c2 = m.GetColor(kSkyColor2);
  // Everything the rows are computed from, so an unchanged sky is not computed again. The caller
  // has already checked that a skybox is set.
  float key[9] = {c1.r, c1.g, c1.b, c2.r, c2.g, c2.b, m.GetFloat(kSkyExponent), static_cast<float>(outputHeight), 1};
  int rows = std::max(1, outputHeight);
  const bool changed = !std::equal(std::begin(key), std::end(key), std::begin(skyKey));
  // One colour per screen row: the sky's bend is exact, not interpolated.
  if (changed) FillSkyRows(m, rows, skyRows);
  std::copy(std::begin(key), std::end(key), std::begin(skyKey));
  if (soft) {  // each row filled in its colour: no stretched copy
    // Anything SDL still has queued would otherwise land later, on top of these rows.
    FlushQueued();
    SoftRows(soft, skyRows);
    return true;
  }
  if (!sky || changed) {
    int texHeight = 0;
    if (sky) SDL_QueryTexture(sky, nullptr, nullptr, nullptr, &texHeight);
    // An SDL texture cannot change size, so a new picture height needs a new one.
    if (sky && texHeight != rows) {
      SDL_DestroyTexture(sky);
      sky = nullptr;
    }
    if (!sky) {
      sky = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1, rows);
      if (!sky) return false;
      SDL_SetTextureBlendMode(sky, SDL_BLENDMODE_NONE);
    }
    // The texture is one pixel wide, so its pitch is 4 bytes, and the copy below stretches it
    // across the screen.
    SDL_UpdateTexture(sky, nullptr, skyRows.data(), static_cast<int>(sizeof(uint32_t)));
  }
  return SDL_RenderCopy(renderer, sky, nullptr, nullptr) == 0;
}

// Takes the pixels by value so the software path can move them on. Returns null on failure, which
// both callers handle.
SDL_Texture* Renderer::Backend::MakeTexture(int width, int height, std::vector<uint32_t> argb) {
  if (software) return CreateSoftTexture(renderer, width, height, std::move(argb));
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Smooth when magnified or turned.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  SDL_UpdateTexture(t, nullptr, argb.data(), width * 4);
  return t;
}

SDL_Texture* Renderer::Backend::TextureFor(Texture* texture) {
  if (!texture || texture->pixels().empty()) return nullptr;
  ObjectHandle h = texture->Handle();
  // Index in the high half, generation in the low: index 3, generation 2 gives 0x0000000300000002.
  // A new object that reuses an index has another generation, so it never gets the old texture.
  uint64_t key = static_cast<uint64_t>(h.index) << 32 | h.generation;
  Uploaded& u = textures[key];
  if (u.texture && u.revision == texture->revision()) return u.texture;
  DestroySoftTexture(u.texture);  // art drawn anew: uploaded anew
  int w = texture->width(), hgt = texture->height();
  // Bytes R, G, B, A become 0xAARRGGBB words: 255, 128, 0, 255 turns into 0xFFFF8000. The loop
  // reads 4 bytes for each of width × height pixels.
  std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(hgt));
  const uint8_t* src = texture->pixels().data();
  for (size_t i = 0; i < argb.size(); ++i, src += 4)
    argb[i] = static_cast<uint32_t>(src[3]) << 24 | static_cast<uint32_t>(src[0]) << 16 |
              static_cast<uint32_t>(src[1]) << 8 | src[2];
  // SDL's software renderer blends even unscaled copies more slowly in linear mode, and its
  // art is drawn at the size it is shown, so only other renderers filter.
  u.texture = MakeTexture(w, hgt, std::move(argb));
  if (!u.texture) {
    Log::Error("cannot upload texture '" + texture->name() + "': " + SDL_GetError());
    // Removes the entry made by the lookup above, so the next draw tries again.
    textures.erase(key);
    return nullptr;
  }
  u.revision = texture->revision();
  return u.texture;
}

// For a software renderer the colour is multiplied into a cached copy and `color` is set to white,
// so the caller does not apply it twice; its alpha is left for the caller. If no copy can be made,
// the plain texture comes back with `color` untouched.
SDL_Texture* Renderer::Backend::TextureFor(Texture* texture, SDL_Color& color) {
  SDL_Texture* plain = TextureFor(texture);
  if (!plain || !software || (color.r == 255 && color.g == 255 && color.b == 255)) return plain;
  ObjectHandle h = texture->Handle();
  // The revision is part of the key, so redrawn art gets a new copy and the old one ages out
  // unused.
  TintKey key{static_cast<uint64_t>(h.index) << 32 | h.generation, texture->revision(),
              static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 | color.b};
  Tinted& t = tinted[key];
  t.lastUsedFrame = frame;
  if (!t.texture) {
    const int w = texture->width(), hgt = texture->height();
    tintScratch.resize(static_cast<size_t>(w) * static_cast<size_t>(hgt));
    const uint8_t* src = texture->pixels().data();
    // Adding 127 rounds to the nearest value: 200 × 128 gives 25727 / 255, which is 100.
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint32_t>((a * b + 127) / 255); };
    for (size_t i = 0; i < tintScratch.size(); ++i, src += 4)
      tintScratch[i] = static_cast<uint32_t>(src[3]) << 24 | mul(src[0], color.r) << 16 | mul(src[1], color.g) << 8 |
                       mul(src[2], color.b);
    t.texture = MakeTexture(w, hgt, tintScratch);
    if (!t.texture) {
      tinted.erase(key);
      return plain;
    }
  }
  color.r = color.g = color.b = 255;
  return t.texture;
}

void Renderer::Backend::FillBlended(SDL_Rect rect, SDL_Color color, BlendMode blend) {
  if (rect.w <= 0 || rect.h <= 0 || color.a == 0) return;
  if (soft) {
    FlushQueued();
    SoftFill(soft, rect, color, blend);
    return;
  }
  // An additive fill still has to add to what is below, even at full alpha.
  const bool opaque = color.a == 255 && blend != BlendMode::Additive;  // nothing to blend
  SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
  SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : ToSdlBlend(blend));
  SDL_RenderFillRect(renderer, &rect);
  // Restores the blending the constructor set up, so one opaque fill does not change later draws.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void Renderer::Backend::EvictTints() {
  constexpr size_t kKeepAtMost = 512;
  // The limit only starts a sweep: tints used recently stay, even if more than 512 remain.
  if (tinted.size() > kKeepAtMost) DropUnusedTints();
}

void Renderer::Backend::DropUnusedTints() {
  constexpr int kUnusedFrames = 60;
  for (auto it = tinted.begin(); it != tinted.end();) {
    // A tint last used in frame 40 is kept in frame 100, 60 frames later, and dropped from frame
    // 101.
    if (frame - it->second.lastUsedFrame > kUnusedFrames) {
      DestroySoftTexture(it->second.texture);
      it = tinted.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Backend::DropStaleTextures() {
  for (auto it = textures.begin(); it != textures.end();) {
    // Undoes the key packing of TextureFor. A handle that no longer resolves means the texture
    // object is gone, so its upload can go too.
    ObjectHandle h{static_cast<uint32_t>(it->first >> 32), static_cast<uint32_t>(it->first)};
    if (!Object::Resolve(h)) {
      DestroySoftTexture(it->second.texture);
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
  // A failed read is logged, and the capture is still returned at its full size.
  if (SDL_RenderReadPixels(backend_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, f.argb.data(), f.width * 4) != 0)
    Log::Error(std::string("cannot read the frame back: ") + SDL_GetError());
  return f;
}

bool Renderer::SavePng(const std::filesystem::path& path, std::string& error) const {
  FrameCapture f = Capture();
  // Argb32 matches the pixel format Capture asks SDL for.
  return WritePng(path, f.width, f.height, f.argb.data(), PngPixels::Argb32, error);
}

}  // namespace korvane
