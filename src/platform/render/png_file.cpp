#include "platform/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <system_error>

#include "platform/core/shared_library.h"

namespace korvane {
namespace {

// SDL_image and the image libraries it brings are opened by the first picture written, not at
// every start.
int SavePng(SDL_Surface* surface, const char* file) {
  static SharedLibrary library(KORVANE_SDL2_IMAGE_SONAME, "PNG writer");
  static const auto save = library.Find<decltype(&IMG_SavePNG)>("IMG_SavePNG");
  if (!save) {
    SDL_SetError("SDL_image cannot be opened");
    return -1;
  }
  return save(surface, file);
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height, const void* pixels, PngPixels layout,
              std::string& error) {
  const Uint32 format = layout == PngPixels::Argb32 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
  // SDL only reads the pixels for the write; the cast drops a const it does not need.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), width, height, 32, width * 4, format);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  std::filesystem::path temp = path;
  temp += ".part";
  bool ok = SavePng(s, temp.string().c_str()) == 0;
  SDL_FreeSurface(s);
  std::error_code ec;
  if (!ok) {
    error = "cannot write " + path.string() + ": " + IMG_GetError();
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot write " + path.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool WritePng(const std::filesystem::path& path, const Texture& texture, std::string& error) {
  // A 2×2 texture must hold 16 bytes; a shorter buffer would be read past its end.
  if (texture.pixels().size() != static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4) {
    error = "the texture " + texture.name() + " has no pixels";
    return false;
  }
  return WritePng(path, texture.width(), texture.height(), texture.pixels().data(), PngPixels::Rgba8, error);
}

}  // namespace korvane
