/*
 * Keeps a texture's pixels either ready or as a painter run at the first read, which hands its
 * result to SetPixels.
 */
#include "platform/render/sprite.h"

#include <cstdio>
#include <cstdlib>

namespace korvane {

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // Widened before multiplying, so large sizes don't overflow int; 2 x 3 pixels need 24 bytes.
  if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    std::fprintf(stderr, "error: texture '%s' given %zu bytes for %d x %d pixels\n", name_.c_str(), rgba.size(),
                 width, height);
    std::abort();
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  // A painter still waiting would overwrite these pixels at the next read.
  paint_ = nullptr;
  ++revision_;
}

void Texture::SetPixelsLater(int width, int height, std::function<void(Texture&)> paint) {
  width_ = width;
  height_ = height;
  pixels_.clear();
  paint_ = std::move(paint);
  ++revision_;
}

// The pixels are what the texture holds, painted or not yet: reading them paints them.
void Texture::PaintNow() const {
  // Moved out first, since SetPixels clears paint_ and would destroy the function while it runs.
  std::function<void(Texture&)> paint = std::move(paint_);
  paint_ = nullptr;
  paint(const_cast<Texture&>(*this));
  if (pixels_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    std::fprintf(stderr, "error: texture '%s' was not painted at %d x %d pixels\n", name_.c_str(), width_, height_);
    std::abort();
  }
}

}  // namespace korvane
