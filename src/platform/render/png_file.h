#pragma once
// Writes pixels as a PNG file: beside the target and renamed over it, so that a failed write
// never leaves half a picture.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/render/sprite.h"

namespace korvane {

enum class PngPixels {
  Argb32,  // 32-bit words 0xAARRGGBB, as frame captures hold them
  Rgba8,   // bytes R, G, B, A, as textures hold them
};

// `pixels` holds width × height pixels, rows from the top, 4 bytes each. False with the reason
// in `error`.
bool WritePng(const std::filesystem::path& path, int width, int height, const void* pixels, PngPixels layout,
              std::string& error);
bool WritePng(const std::filesystem::path& path, const Texture& texture, std::string& error);

}  // namespace korvane
