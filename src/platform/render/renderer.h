#pragma once
// Draws the current scene with SDL's 2D renderer: the sky, then the draw list (world
// sprites, trails, particles and world UI, then the screen-space canvases). Two targets:
// a window (accelerated when the machine allows) or memory, with SDL's software renderer,
// which needs no display at all (tests, CI, --screenshot).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"

struct SDL_Window;

namespace korvane {

// A copy of the drawn pixels, for tests and screenshots.
struct FrameCapture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // rows from the top
  // The pixel at x from the left and y up from the bottom edge, as screen positions count.
  Color At(int x, int yUp) const;
};

struct RenderStats {
  int items = 0;        // draw list entries last frame
  int textRenders = 0;  // strings rendered (not drawn from the cache) since creation
  int pictureWidth = 0, pictureHeight = 0;  // pixels the last frame was drawn in, before stretching
};

class Text;

// Where a text was drawn: its rectangle and the box of its glyphs (outline aside), both in the
// element's plane, and that plane's map to screen pixels.
struct TextPlacement {
  const Text* text;
  Rect rect;
  Rect box;
  Affine2 toScreen;
  bool world;  // drawn with the world (a block's number), not on a screen-space canvas
};

class Renderer {
 public:
  // Memory of width × height pixels. Null, with the reason in `error`, when SDL refuses.
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, std::string& error);
  static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, bool vsync, std::string& error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the scene as it stands; a window renderer also shows it. Without the world, only the
  // sky and the screen-space canvases: what the interface alone looks like at this moment.
  void RenderFrame(bool withWorld = true);
  // Pixels of the target, which for a window is its drawable size (high-density screens count
  // every physical pixel).
  Vector2 outputSize() const;
  // False when the renderer cannot wait for the display (SDL's software renderer).
  bool SetVSync(bool on);
  // Drops what nothing drew lately: uploads of textures that are gone, strings and tinted copies
  // unused for a while (the engine's trim, when assets are unloaded).
  void Trim();

  FrameCapture Capture() const;
  // Writes the last frame as PNG; false with the reason in `error`.
  bool SavePng(const std::filesystem::path& path, std::string& error) const;

  const DrawList& drawList() const { return drawList_; }
  // The texts of the last frame, for tests of the layout.
  const std::vector<TextPlacement>& textPlacements() const;
  RenderStats stats() const;

 private:
  struct Backend;
  explicit Renderer(std::unique_ptr<Backend> backend);
  std::unique_ptr<Backend> backend_;
  DrawList drawList_;
};

}  // namespace korvane
