#pragma once
// Pictures: a texture is pixels with a name and a size; a sprite is a rectangle of a texture
// with a pivot, as images and sprite renderers draw it.
#include <cstdint>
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
  // RGBA, 8 bits a channel, rows from the top; empty until the renderer fills it.
  std::vector<uint8_t> pixels;

 private:
  std::string name_;
  int width_;
  int height_;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

class Sprite : public Object {
 public:
  Sprite(std::string name, Texture* texture, Rect rect, Vector2 pivot)
      : name_(std::move(name)), texture_(texture), rect_(rect), pivot_(pivot) {}
  const std::string& name() const { return name_; }
  Texture* texture() const { return texture_.Get(); }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }  // 0..1 within the rectangle

 private:
  std::string name_;
  Ref<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
};

}  // namespace korvane
