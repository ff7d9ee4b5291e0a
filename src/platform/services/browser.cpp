/*
 * OpenUrl checks the form of the address and records it, then logs it when SDL's video is not
 * initialised or passes it to SDL. A refused address leaves the recorded one as it was.
 */
#include "platform/services/browser.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace korvane::Browser {
namespace {

std::string& Last() {
  static std::string last;
  return last;
}

bool IsWebAddress(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://", "market://details?id="})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

}  // namespace

const std::string& LastUrl() { return Last(); }

bool OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Browser: not a web address, not opened: " + std::string(url));
    return false;
  }
  Last() = std::string(url);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    Log::Info("Browser: no window; would open " + Last());
    return true;
  }
  if (SDL_OpenURL(Last().c_str()) != 0) {
    Log::Warning(std::string("Browser: cannot open the address: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace korvane::Browser
