#include "platform/render/font_file.h"

#include <SDL.h>

#include <system_error>

#ifndef KORVANE_FONT_FILE
#define KORVANE_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace korvane {

std::filesystem::path FindFontFile() {
  const std::filesystem::path installed(KORVANE_FONT_FILE);
  const std::filesystem::path name = installed.filename();
  std::filesystem::path candidates[3];
  if (char* base = SDL_GetBasePath()) {
    std::filesystem::path dir(base);
    SDL_free(base);
    candidates[0] = dir / "fonts" / name;
    candidates[1] = dir.parent_path().parent_path() / "fonts" / name;  // base ends in a separator
  }
  candidates[2] = installed;
  for (const auto& c : candidates) {
    std::error_code ec;
    if (!c.empty() && std::filesystem::is_regular_file(c, ec)) return c;
  }
  return {};
}

}  // namespace korvane
