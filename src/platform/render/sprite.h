#pragma once
// Pictures: a texture is pixels with a name and a size; a sprite is a rectangle of a texture
// with a pivot, a density (texture pixels per world unit) and an optional border for
// stretching without distorting the corners, as images and sprite renderers draw it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace korvane {

class Texture : public Object {
 public:
  Texture(std::string name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}
  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA, 8 bits a channel, straight alpha, rows from the top; empty until filled. Pixels
  // given later are painted here, at the first read.
  const std::vector<uint8_t>& pixels() const {
    if (paint_) PaintNow();
    return pixels_;
  }
  // Replaces size and pixels (rgba holds width × height × 4 bytes); the renderer uploads
  // the new pixels on its next frame.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Replaces the size now and the pixels when they are first read, by `paint` (which calls
  // SetPixels with that size): art that is never shown is never painted, and the first frame
  // paints only what it shows.
  void SetPixelsLater(int width, int height, std::function<void(Texture&)> paint);
  // Moves on with every SetPixels, so that uploaded copies know when they are stale.
  int revision() const { return revision_; }

 private:
  std::string name_;
  int width_;
  int height_;
  void PaintNow() const;

  std::vector<uint8_t> pixels_;
  int revision_ = 0;
  mutable std::function<void(Texture&)> paint_;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// Texture pixels kept at their size at each edge when a sliced image stretches.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
  bool operator==(const SpriteBorder&) const = default;
};

class Sprite : public Object {
 public:
  Sprite(std::string name, Texture* texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100,
         SpriteBorder border = {})
      : name_(std::move(name)), texture_(texture), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit),
        border_(border) {}
  const std::string& name() const { return name_; }
  Texture* texture() const { return texture_.Get(); }
  Rect rect() const { return rect_; }  // in texture pixels, y down from the top row
  Vector2 pivot() const { return pivot_; }  // 0..1 within the rectangle, y up
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  SpriteBorder border() const { return border_; }
  // The size a sprite renderer gives it at unit scale.
  Vector2 worldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
  // Regenerated art keeps its sprite objects, so that every reference to them stays valid.
  void Reshape(Rect rect, float pixelsPerUnit, SpriteBorder border) {
    rect_ = rect;
    pixelsPerUnit_ = pixelsPerUnit;
    border_ = border;
  }

 private:
  std::string name_;
  Ref<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  SpriteBorder border_;
};

}  // namespace korvane
