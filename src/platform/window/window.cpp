#include "platform/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/text_input.h"
#include "platform/ui/event_system.h"

namespace korvane {
namespace {
std::function<void()>& EscapeHandler() {
  static std::function<void()> handler;
  return handler;
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// Wayland's client library prints an error of its own to stderr when asked to connect without
// XDG_RUNTIME_DIR, which SDL does whenever X11 is missing. With neither a runtime folder, an
// absolute WAYLAND_DISPLAY nor a WAYLAND_SOCKET there is no compositor to reach, so SDL is
// told to try its other drivers only; a driver the user asked for is left alone.
void SkipUnreachableWayland() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) || std::getenv("WAYLAND_SOCKET") ||
      IsAbsolute(std::getenv("WAYLAND_DISPLAY")) || IsAbsolute(std::getenv("XDG_RUNTIME_DIR")))
    return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Whether the machine has a graphics device to render with. Without one (a virtual X server, a
// machine without a GPU) OpenGL can only be Mesa's software rasteriser, whose loading (the driver
// and its code generator, linked at run time) was most of a window's start, and which draws no
// faster than SDL's own software renderer, into whose window pixels ours draws straight.
bool HasRenderDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

// Before the video subsystem starts, which reads them. At the hints' default priority:
// SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still choose. Without
// the second, SDL backs the window's surface with a GL renderer all the same.
void PreferSoftwareWithoutRenderDevice() {
  if (HasRenderDevice()) return;
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}
}  // namespace

void Window::SetEscapeHandler(std::function<void()> handler) { EscapeHandler() = std::move(handler); }

std::unique_ptr<Window> Window::Open(int width, int height, std::string& error) {
  SkipUnreachableWayland();
  PreferSoftwareWithoutRenderDevice();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Without X11, Wayland or a console display SDL settles for a driver that shows nothing.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    error = "no X11, Wayland or console display; SDL found only its '" + driver + "' video driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // A finger gives touch events only: the mouse events SDL would make of it feed nothing.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_Window* w = SDL_CreateWindow(AppInfo::ProductName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w, 90, 160);
  // SDL starts with text input on; the system's input method and on-screen keyboard belong to
  // a name field only while it listens (TextInput).
  SDL_StopTextInput();
  return std::unique_ptr<Window>(new Window(w));
}

Window::~Window() {
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 Window::drawableSize() const {
  int w = 0, h = 0;
  if (SDL_Renderer* r = SDL_GetRenderer(window_)) SDL_GetRendererOutputSize(r, &w, &h);
  else SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Events come in window points with y down; the game counts drawable pixels with y up.
void Window::FeedPointer(bool down, float xPoints, float yPoints) {
  int pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &pw, &ph);
  Vector2 px = drawableSize();
  float sx = pw > 0 ? px.x / static_cast<float>(pw) : 1.0f;
  float sy = ph > 0 ? px.y / static_cast<float>(ph) : 1.0f;
  Input::SetPointer(down, xPoints * sx, px.y - yPoints * sy);
}

void Window::PollEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.Quit();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        leftDown_ = e.type == SDL_MOUSEBUTTONDOWN;
        FeedPointer(leftDown_, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        FeedPointer(leftDown_, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
      case SDL_MOUSEWHEEL:
        EventSystem::Current().QueueScroll({e.wheel.preciseX, e.wheel.preciseY});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        Vector2 px = drawableSize();
        Input::SetTouch(static_cast<int>(e.tfinger.fingerId), e.type != SDL_FINGERUP, e.tfinger.x * px.x,
                        px.y - e.tfinger.y * px.y);
        break;
      }
      case SDL_TEXTINPUT:
        TextInput::FeedText(e.text.text);
        break;
      case SDL_KEYDOWN:
        // A name field takes backspace (repeats too) and its own spaces.
        if (TextInput::Active() && e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) TextInput::FeedBackspace();
        if (TextInput::Active() && e.key.keysym.scancode == SDL_SCANCODE_SPACE) break;
        if (e.key.repeat) break;
        switch (e.key.keysym.scancode) {
          case SDL_SCANCODE_F11: ToggleFullscreen(); break;
          case SDL_SCANCODE_ESCAPE:
          case SDL_SCANCODE_AC_BACK:
            EventSystem::Current().QueueCancel();
            if (EscapeHandler()) EscapeHandler()();
            else engine.Quit();
            break;
          case SDL_SCANCODE_RETURN:
          case SDL_SCANCODE_KP_ENTER:
          case SDL_SCANCODE_SPACE: EventSystem::Current().QueueSubmit(); break;
          case SDL_SCANCODE_LEFT: EventSystem::Current().QueueMove(MoveDirection::Left); break;
          case SDL_SCANCODE_RIGHT: EventSystem::Current().QueueMove(MoveDirection::Right); break;
          case SDL_SCANCODE_UP: EventSystem::Current().QueueMove(MoveDirection::Up); break;
          case SDL_SCANCODE_DOWN: EventSystem::Current().QueueMove(MoveDirection::Down); break;
          default: break;
        }
        break;
      default:
        break;
    }
  }
  Vector2 px = drawableSize();
  int w = static_cast<int>(px.x), h = static_cast<int>(px.y);
  if (w > 0 && h > 0 && (w != AppInfo::ScreenWidth() || h != AppInfo::ScreenHeight())) AppInfo::SetScreenSize(w, h);
}

}  // namespace korvane
