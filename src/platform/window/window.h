#pragma once
// The game's window: portrait, resizable, full screen on F11, drawn at the display's full
// pixel density. It turns SDL's events into the game's input: the left mouse button and the
// first finger drive the primary pointer (through the input layer's feed), the wheel scrolls
// the UI, arrows/Enter navigate and submit, Escape (or a phone's back key) calls the game's
// escape handler, and closing the window ends the game.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"

struct SDL_Window;

namespace korvane {

class Engine;

class Window {
 public:
  // Null, with the reason in `error`, when there is no display to open it on.
  static std::unique_ptr<Window> Open(int width, int height, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  // Pixels the window shows (more than its size in points on high-density screens).
  Vector2 drawableSize() const;
  void ToggleFullscreen();

  // Handles every pending event; keeps the application's screen size at the drawable size.
  // Closing the window calls engine.Quit().
  void PollEvents(Engine& engine);

  // What Escape does: the game leaves a page or quits from the menu. Without a handler,
  // Escape quits. An empty function removes the handler.
  static void SetEscapeHandler(std::function<void()> handler);

 private:
  explicit Window(SDL_Window* window) : window_(window) {}
  void FeedPointer(bool down, float xPoints, float yPoints);
  SDL_Window* window_;
  bool leftDown_ = false;
};

}  // namespace korvane
