#pragma once
// A native two-button question. With a window it is the system's message box (modal: the game
// waits for the answer, as a phone's dialog holds the game). Without one (headless, tests) the
// answer is scripted, "No" unless set, and the question is logged.
#include <functional>
#include <optional>
#include <string>

namespace korvane::Dialog {

struct Question {
  std::string title, message, yes, no;
};

// Calls `answer` once with true for the positive button, false for the negative one (and
// for a dialog closed without a choice).
void Ask(const Question& question, const std::function<void(bool yes)>& answer);

// The answer given without a window; none restores "No".
void SetScriptedAnswer(std::optional<bool> yes);
// The last question asked, and how many were asked (tests and the headless runner read them).
const Question& LastQuestion();
int QuestionsAsked();
void Reset();

}  // namespace korvane::Dialog
