#pragma once
// Rendered strings, kept as textures until they go unused: texts change rarely, so a frame
// draws each from the cache and only a new string (or size) costs a render. Strings are
// rendered white and tinted when drawn, so colour and fade animations cost nothing; an
// outlined string keeps its outline as a second texture. For SDL's software renderer, where
// tinting costs, strings are rendered in their colours instead (fades still cost nothing).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace korvane {

struct TextKey {
  std::string text;
  int pixelSize = 0;
  int outlinePixels = 0;
  int wrapPixels = 0;  // 0: break at line breaks only
  int align = 0;       // 0 left, 1 centre, 2 right, for wrapped lines
  uint32_t fillRgb = 0xFFFFFF;     // colours rendered in (white when tinted at drawing)
  uint32_t outlineRgb = 0xFFFFFF;
  bool operator==(const TextKey&) const = default;
};

struct RenderedText {
  SDL_Texture* fill = nullptr;
  SDL_Texture* outline = nullptr;  // larger by the outline on every side
  int width = 0, height = 0;        // of the fill
  int lastUsedFrame = 0;
  // For a string too big for its box: the box it was last fitted to and the size chosen.
  int fitWidth = 0, fitHeight = 0, fitPixelSize = 0;
};

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, bool bakeColours) : renderer_(renderer), bakeColours_(bakeColours) {}
  // Whether strings come in their own colours (set the key's colours) or white.
  bool bakesColours() const { return bakeColours_; }
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The rendered string, rendering it on a miss; null when it cannot be drawn (no font, an
  // empty string). `frame` marks it as used.
  const RenderedText* Get(const TextKey& key, int frame);
  // The same, no wider than maxWidth and no taller than maxHeight pixels: a string too big is
  // rendered at the largest size that fits (the outline shrinks with it), and `key` is left
  // with the size drawn. The search runs once per string and box.
  const RenderedText* GetFitting(TextKey& key, int maxWidth, int maxHeight, int frame);
  // Drops strings unused for a while once there are many; DropUnused drops them however few
  // there are (the engine's trim), and Clear drops all (and the fonts).
  void Evict(int frame);
  void DropUnused(int frame);
  void Clear();
  int renders() const { return renders_; }  // strings rendered since creation
  size_t size() const { return entries_.size(); }

 private:
  struct Hash {
    size_t operator()(const TextKey& k) const;
  };
  TTF_Font* Font(int pixelSize);
  RenderedText* Entry(const TextKey& key, int frame);

  SDL_Renderer* renderer_;
  bool bakeColours_;
  std::unordered_map<TextKey, RenderedText, Hash> entries_;
  std::vector<std::pair<int, TTF_Font*>> fonts_;
  std::string fontBytes_;  // the font file, read once: every size opens from it
  bool fontMissing_ = false;
  int renders_ = 0;
};

}  // namespace korvane
