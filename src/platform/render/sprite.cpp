/*
 * Replaces a texture's picture as a whole, or stops the program when the bytes do not match the
 * size.
 */
#include "platform/render/sprite.h"

#include <cstdio>
#include <cstdlib>

namespace korvane {

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // A 4 x 3 picture needs exactly 48 bytes.
  if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    std::fprintf(stderr, "error: texture '%s' given %zu bytes for %d x %d pixels\n", name_.c_str(), rgba.size(),
                 width, height);
    std::abort();
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++revision_;
}

}  // namespace korvane
