#include "platform/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>

#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/render/font_file.h"
#include "platform/render/soft_blit.h"

namespace korvane {
namespace {
constexpr size_t kKeepAtMost = 256;   // strings kept before unused ones are dropped
constexpr int kUnusedFrames = 120;    // frames a string may go unused once over the limit
constexpr size_t kMaxFontBytes = 64u << 20;  // far above any font of ours

// On the software renderer the string keeps its pixels, to be drawn straight into the frame.
SDL_Texture* Upload(SDL_Renderer* renderer, SDL_Surface* surface, bool software) {
  if (!surface) return nullptr;
  if (software) return CreateSoftTexture(renderer, surface);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}
}  // namespace

size_t TextCache::Hash::operator()(const TextKey& k) const {
  size_t h = std::hash<std::string>{}(k.text);
  for (int v : {k.pixelSize, k.outlinePixels, k.wrapPixels, k.align, static_cast<int>(k.fillRgb),
                static_cast<int>(k.outlineRgb)})
    h ^= std::hash<int>{}(v) + 0x9E3779B9u + (h << 6) + (h >> 2);
  return h;
}

TextCache::~TextCache() { Clear(); }

void TextCache::Clear() {
  for (auto& [key, e] : entries_) {
    if (e.fill) DestroySoftTexture(e.fill);
    if (e.outline) DestroySoftTexture(e.outline);
  }
  entries_.clear();
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
}

TTF_Font* TextCache::Font(int pixelSize) {
  for (auto& [size, font] : fonts_)
    if (size == pixelSize) return font;
  if (fontMissing_) return nullptr;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(std::string("texts cannot be drawn: ") + TTF_GetError());
    fontMissing_ = true;
    return nullptr;
  }
  std::filesystem::path file = FindFontFile();
  std::string why;
  if (!file.empty() && fontBytes_.empty()) {
    // Read whole, once: FreeType reads a face from memory without a seek and a read a glyph.
    FileRead read = ReadRegularFile(file, fontBytes_, kMaxFontBytes);
    if (read.status != ReadStatus::Ok) {
      fontBytes_.clear();
      why = read.status == ReadStatus::Missing ? "missing" : read.error;
    }
  }
  TTF_Font* font = nullptr;
  if (!fontBytes_.empty()) {
    font = TTF_OpenFontRW(SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size())), 1, pixelSize);
    if (!font) why = TTF_GetError();
  }
  if (!font) {
    Log::Error(file.empty() ? "texts cannot be drawn: the font DejaVuSans-Bold.ttf is missing (looked in " +
                                  (AppInfo::ShareDir() / "fonts").string() + " and in /usr/share/fonts)"
                            : "texts cannot be drawn: " + file.string() + ": " + why);
    fontMissing_ = true;
    return nullptr;
  }
  fonts_.emplace_back(pixelSize, font);
  return font;
}

const RenderedText* TextCache::Get(const TextKey& key, int frame) { return Entry(key, frame); }

// Shrinks the string until it fits the box, leaving the chosen size and outline in `key`. If even
// size 1 is too large, it is drawn at size 1.
const RenderedText* TextCache::GetFitting(TextKey& key, int maxWidth, int maxHeight, int frame) {
  RenderedText* whole = Entry(key, frame);
  auto fits = [&](const RenderedText* r) { return r->width <= maxWidth && r->height <= maxHeight; };
  if (!whole || fits(whole)) return whole;
  const int fullSize = key.pixelSize, fullOutline = key.outlinePixels;
  if (fullSize <= 1) return whole;  // nothing smaller to draw it at
  auto resize = [&](int size) {
    key.pixelSize = size;
    // The outline shrinks in proportion but never vanishes: 4 pixels at size 40 become 3 at size
    // 30, and 1 at size 5.
    if (fullOutline > 0) key.outlinePixels = std::max(1, fullOutline * size / fullSize);
  };
  // The full-size entry remembers the answer for the last box asked about, so an unchanged layout
  // skips the search.
  if (whole->fitWidth == maxWidth && whole->fitHeight == maxHeight) {
    resize(whole->fitPixelSize);
    return Entry(key, frame);
  }
  // The largest size that fits, by bisection. The first guess is the ratio of the boxes: for
  // one line the answer or next to it; a wrapped string loses lines as it shrinks, so its
  // answer may lie above the guess.
  const float ratio = std::min(static_cast<float>(maxWidth) / static_cast<float>(whole->width),
                               static_cast<float>(maxHeight) / static_cast<float>(whole->height));
  // Sizes from low to high are still open, and `size` is the largest known to fit. At full size
  // 40, a string 200 wide in a box 100 wide, with height to spare, is first tried at 20; if that
  // fits and 21 does not, the search ends after two probes.
  int low = 1, high = fullSize - 1, size = 1;
  int probe = std::clamp(static_cast<int>(static_cast<float>(fullSize) * ratio), low, high);
  for (bool first = true; low <= high; first = false) {
    resize(probe);
    const RenderedText* r = Entry(key, frame);
    const bool fit = r && fits(r);
    if (fit) {
      size = probe;
      low = probe + 1;
    } else {
      high = probe - 1;
    }
    // A first guess that fits is most often the answer: one size up tells.
    probe = first && fit ? low : low + (high - low) / 2;
  }
  // `whole` is written after the probes have added entries, so entries_ must keep its elements in
  // place on insertion, and nothing may evict during the search.
  whole->fitWidth = maxWidth;
  whole->fitHeight = maxHeight;
  whole->fitPixelSize = size;
  resize(size);
  return Entry(key, frame);
}

RenderedText* TextCache::Entry(const TextKey& key, int frame) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsedFrame = frame;
    return it->second.fill ? &it->second : nullptr;
  }
  if (key.text.empty() || key.pixelSize <= 0) return nullptr;
  TTF_Font* font = Font(key.pixelSize);
  if (!font) return nullptr;
  ++renders_;
  auto rgb = [](uint32_t c) {
    return SDL_Color{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255};
  };
  const SDL_Color fillColor = rgb(key.fillRgb), outlineColor = rgb(key.outlineRgb);
  TTF_SetFontWrappedAlign(font, key.align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                : key.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                 : TTF_WRAPPED_ALIGN_LEFT);
  const auto wrap = static_cast<Uint32>(key.wrapPixels);
  RenderedText r;
  r.lastUsedFrame = frame;
  TTF_SetFontOutline(font, 0);
  SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), fillColor, wrap);
  if (fill) {
    r.width = fill->w;
    r.height = fill->h;
  }
  r.fill = Upload(renderer_, fill, bakeColours_);
  if (r.fill && key.outlinePixels > 0) {
    TTF_SetFontOutline(font, key.outlinePixels);
    r.outline = Upload(renderer_, TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), outlineColor, wrap), bakeColours_);
    TTF_SetFontOutline(font, 0);
  }
  // A string that fails to render is remembered as such, so it is not retried every frame.
  auto [it, inserted] = entries_.emplace(key, r);
  return it->second.fill ? &it->second : nullptr;
}

void TextCache::Evict(int frame) {
  if (entries_.size() > kKeepAtMost) DropUnused(frame);
}

void TextCache::DropUnused(int frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastUsedFrame > kUnusedFrames) {
      if (it->second.fill) DestroySoftTexture(it->second.fill);
      if (it->second.outline) DestroySoftTexture(it->second.outline);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace korvane
