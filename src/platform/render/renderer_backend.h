#pragma once
// Inside the renderer: the SDL target and what it keeps between frames (uploaded textures,
// rendered strings, the sky's rows), and the painters of each kind of draw item.
#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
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

  struct Uploaded {
    SDL_Texture* texture = nullptr;
    int revision = -1;
  };
  std::unordered_map<uint64_t, Uploaded> textures;

  SDL_Texture* sky = nullptr;
  std::vector<uint32_t> skyRows;
  float skyKey[9] = {};  // colours, exponent and height the sky texture was filled for

  std::vector<SDL_Vertex> vertices;  // scratch for geometry
  std::vector<int> indices;
  TextKey textKey;                   // scratch, so lookups reuse its string
  std::string richScratch;

  ~Backend();
  void Draw(const DrawItem& item);
  void DrawSky();
  SDL_Texture* TextureFor(Texture* texture);
  void DropStaleTextures();

  // A textured (or, without a texture, plain) quad: `local` in the item's plane, `uv` in
  // texture fractions with v down.
  void Quad(SDL_Texture* texture, const Affine2& toScreen, Rect local, Rect uv, SDL_Color color, BlendMode blend);
  void Submit(SDL_Texture* texture, BlendMode blend);
  SDL_FPoint ToSdl(Vector2 screen) const { return {screen.x, static_cast<float>(outputHeight) - screen.y}; }

  void DrawSprite(const DrawItem& item);
  void DrawImage(const DrawItem& item);
  void DrawText(const DrawItem& item);
  void DrawTrail(const DrawItem& item);
  void DrawParticles(const DrawItem& item);
};

// Colour × the material's "_Color" (when it has one), with the alpha multiplied by `alpha`.
SDL_Color ToSdlColor(Color c, const Material* material, float alpha);

}  // namespace korvane
