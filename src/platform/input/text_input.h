#pragma once
// Typed text, for the one field the game has (the player's name). While a field listens, the
// window hands over each piece of text the keyboard or the input method produces, and each
// backspace; the field takes them once a frame. Headless runs and tests feed the same calls.
#include <string>
#include <string_view>

namespace korvane::TextInput {

// The field starts or stops listening (with a window: the system's text input and on-screen
// keyboard). Stopping drops what was not taken.
void Start();
void Stop();
bool Active();

// The feed; ignored while no field listens.
void FeedText(std::string_view utf8);
void FeedBackspace();

struct Typed {
  std::string text;    // in order, after the backspaces
  int backspaces = 0;  // characters to remove from the field first
};
// What came in since the last call, and clears it.
Typed Take();

}  // namespace korvane::TextInput
