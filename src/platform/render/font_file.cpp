#include "platform/render/font_file.h"

#include <system_error>

#include "platform/core/app_info.h"

#ifndef KORVANE_FONT_FILE
#define KORVANE_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace korvane {

// The copy that ships with the game (installed, or in the build tree) first; the system's
// font package is the fallback.
std::filesystem::path FindFontFile() {
  const std::filesystem::path system(KORVANE_FONT_FILE);
  for (const auto& c : {AppInfo::ShareDir() / "fonts" / system.filename(), system}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) return c;
  }
  return {};
}

}  // namespace korvane
