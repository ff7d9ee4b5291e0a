#include "platform/input/text_input.h"

#include <SDL.h>

#include "platform/core/engine.h"

namespace korvane::TextInput {
namespace {

struct State {
  bool active = false;
  Typed pending;
};

State& S() {
  static State state;
  static const bool registered = (Engine::RegisterStaticReset([] { S() = State{}; }), true);
  (void)registered;
  return state;
}

// Removes the last whole UTF-8 character of `text`; false when it was empty.
bool PopCharacter(std::string& text) {
  if (text.empty()) return false;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
  return true;
}

}  // namespace

void Start() {
  S().active = true;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void Stop() {
  S().active = false;
  S().pending = Typed{};
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

bool Active() { return S().active; }

void FeedText(std::string_view utf8) {
  if (S().active) S().pending.text.append(utf8);
}

void FeedBackspace() {
  if (!S().active) return;
  // A backspace after new text removes from that text; otherwise from the field.
  if (!PopCharacter(S().pending.text)) ++S().pending.backspaces;
}

Typed Take() {
  Typed out = std::move(S().pending);
  S().pending = Typed{};
  return out;
}

}  // namespace korvane::TextInput
