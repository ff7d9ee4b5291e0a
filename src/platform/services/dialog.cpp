/*
 * Ask records the question, tries SDL's message box when video is initialised, and falls back on
 * the scripted answer when it is not or when the box fails. The answer callback runs before Ask
 * returns. Everything is kept in one State, which Reset replaces whole, scripted answer included.
 */
#include "platform/services/dialog.h"

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane::Dialog {
namespace {

struct State {
  std::optional<bool> scripted;
  Question last;
  int asked = 0;
};

State& S() {
  static State state;
  // A local static, so Reset is registered once, at the first use of the state.
  static const bool registered = (Engine::RegisterStaticReset(&Reset), true);
  (void)registered;
  return state;
}

// The system's message box; none when it could not be shown.
std::optional<bool> AskSystem(const Question& q) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, q.no.c_str()},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, q.yes.c_str()},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = SDL_GetKeyboardFocus();
  data.title = q.title.c_str();
  data.message = q.message.c_str();
  data.numbuttons = 2;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    Log::Warning(std::string("Dialog: cannot show the question: ") + SDL_GetError());
    return std::nullopt;
  }
  // Only id 1, the yes button, counts as yes; 0 and an untouched -1 both give false.
  return pressed == 1;
}

}  // namespace

void Ask(const Question& question, const std::function<void(bool yes)>& answer) {
  State& s = S();
  s.last = question;
  ++s.asked;
  std::optional<bool> yes;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) yes = AskSystem(question);
  if (!yes) {
    // The scripted answer is not used up: it serves each later question until it is changed or
    // reset.
    yes = s.scripted.value_or(false);
    Log::Info("Dialog: " + question.message + " -> " + (*yes ? question.yes : question.no));
  }
  if (answer) answer(*yes);
}

void SetScriptedAnswer(std::optional<bool> yes) { S().scripted = yes; }
const Question& LastQuestion() { return S().last; }
int QuestionsAsked() { return S().asked; }
void Reset() { S() = State{}; }

}  // namespace korvane::Dialog
