#pragma once
// Inside the renderer: the SDL target and what it keeps between frames (uploaded textures,
// rendered strings, the sky's rows), and the painters of each kind of draw item.
#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/render/soft_blit.h"
#include "platform/render/text_cache.h"

namespace korvane {

class Sprite;
class Texture;
class Material;

struct Renderer::Backend {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target
  SDL_Window* window = nullptr;    // window target (not owned)
  std::unique_ptr<TextCache> texts;
  int frame = 0;
  int outputHeight = 0;  // SDL's y runs down: screen y up is flipped against this
  int pictureWidth = 0;  // with outputHeight, the size the last frame was drawn at

  struct Uploaded {
    SDL_Texture* texture = nullptr;
    int revision = -1;
  };
  std::unordered_map<uint64_t, Uploaded> textures;

  // On SDL's software renderer the frame's pixels, when they can be reached (not while drawing
  // at a reduced resolution): unscaled copies, fills and the sky are drawn straight into them
  // (soft_blit.h). Set for each frame.
  bool software = false;
  SoftTarget soft;
  SoftTarget SoftTargetNow() const;
  // Before drawing straight into the pixels: what SDL still has queued lands first.
  void FlushQueued() { SDL_RenderFlush(renderer); }
  // SDL's software renderer blends a colour-modulated texture several times slower than a
  // plain one, so there tinted copies are kept, keyed by texture and colour, and drawn
  // unmodulated. Bounded: copies unused for a while go once there are many.
  struct TintKey {
    uint64_t texture;
    int revision;
    uint32_t rgb;
    bool operator==(const TintKey&) const = default;
  };
  struct TintHash {
    size_t operator()(const TintKey& k) const {
      return std::hash<uint64_t>{}(k.texture * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(k.rgb) << 8) ^
                                   static_cast<uint64_t>(k.revision));
    }
  };
  struct Tinted {
    SDL_Texture* texture = nullptr;
    int lastUsedFrame = 0;
  };
  std::unordered_map<TintKey, Tinted, TintHash> tinted;
  std::vector<uint32_t> tintScratch;

  // The picture drawn at a reduced resolution (RenderSettings::resolutionDivisor), if any.
  SDL_Texture* reduced = nullptr;
  bool reducedRefused = false;
  SDL_Texture* ReducedTarget(int fullWidth, int fullHeight);

  SDL_Texture* sky = nullptr;
  std::vector<uint32_t> skyRows;
  float skyKey[9] = {};  // colours, exponent and height the sky texture was filled for

  std::vector<SDL_Vertex> vertices;  // scratch for geometry
  std::vector<int> indices;
  TextKey textKey;                   // scratch, so lookups reuse its string
  std::vector<TextPlacement> textPlacements;  // this frame's, in drawing order
  std::string richScratch;

  ~Backend();
  void Draw(const DrawItem& item);
  bool DrawSky();  // false when it could not be drawn
  SDL_Texture* TextureFor(Texture* texture);
  // A static texture of these pixels; on the software renderer it keeps them for drawing
  // straight into the frame. Destroyed with DestroySoftTexture either way.
  SDL_Texture* MakeTexture(int width, int height, std::vector<uint32_t> argb);
  // The texture to draw `texture` with in `color`: on the software renderer a tinted copy, and
  // `color` then keeps only its alpha; elsewhere the upload itself.
  SDL_Texture* TextureFor(Texture* texture, SDL_Color& color);
  void DropStaleTextures();  // uploads of textures that are gone
  void EvictTints();         // unused tinted copies, once there are many
  void DropUnusedTints();    // unused tinted copies, however few

  // A textured (or, without a texture, plain) quad: `local` in the item's plane, `uv` in
  // texture fractions with v down.
  void Quad(SDL_Texture* texture, const Affine2& toScreen, Rect local, Rect uv, SDL_Color color, BlendMode blend);
  // The gathered triangles; `turned` ones (not upright) are filtered on the software renderer.
  void Submit(SDL_Texture* texture, BlendMode blend, bool turned = false);
  // A rectangle of SDL pixels filled with `color` over what lies below, or added to it.
  void FillBlended(SDL_Rect rect, SDL_Color color, BlendMode blend = BlendMode::Alpha);
  SDL_FPoint ToSdl(Vector2 screen) const { return {screen.x, static_cast<float>(outputHeight) - screen.y}; }

  void DrawSprite(const DrawItem& item);
  void DrawImage(const DrawItem& item);
  void DrawText(const DrawItem& item);
  void DrawTrail(const DrawItem& item);
  void DrawParticles(const DrawItem& item);
};

SDL_BlendMode ToSdlBlend(BlendMode b);
// Colour × the material's "_Color" (when it has one), with the alpha multiplied by `alpha`.
SDL_Color ToSdlColor(Color c, const Material* material, float alpha);

}  // namespace korvane
