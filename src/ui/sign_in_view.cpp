/*
 * Edits a name from the text typed each frame and hands it to callbacks. Open starts the text
 * input and Close stops it. Submit only reports the name and leaves the page open, so the receiver
 * decides whether to close it or show a message.
 */
#include "ui/sign_in_view.h"

#include "platform/core/time.h"
#include "platform/input/text_input.h"

namespace korvane {
namespace {

// Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a whole character goes:
// "é", the bytes C3 A9, loses both.
void PopCharacter(std::string& text) {
  if (text.empty()) return;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
}

// Cuts at a character boundary at most `bytes` long.
void CutTo(std::string& text, size_t bytes) {
  while (text.size() > bytes) PopCharacter(text);
}

}  // namespace

void SignInView::Open(const std::string& prompt) {
  name_.clear();
  ShowMessage(prompt);
  ShowField();
  TextInput::Start();
  ActivatePanel();
  // Comes last, so that an onSubmit that closes the page at once is not undone by the opening
  // steps above.
  if (!ScriptedName.empty()) {
    SetName(ScriptedName);
    Submit();
  }
}

void SignInView::Close() {
  TextInput::Stop();
  DeactivatePanel();
}

void SignInView::Submit() {
  if (onSubmit) onSubmit(name_);
}

void SignInView::Cancel() {
  // Closing first lets a callback open the page again without having it closed afterwards.
  Close();
  if (onCancel) onCancel();
}

void SignInView::ShowMessage(const std::string& text) {
  if (Text* m = message.Get()) m->SetText(text);
}

void SignInView::SetName(std::string name) {
  name_ = std::move(name);
  CutTo(name_, kMaxBytes);
  ShowField();
}

void SignInView::Update() {
  if (!TextInput::Active()) return;
  TextInput::Typed typed = TextInput::Take();
  if (typed.backspaces > 0 || !typed.text.empty()) {
    // Backspaces apply to the name held before this frame's text: "Ada" with one backspace and "m"
    // becomes "Adm".
    for (int i = 0; i < typed.backspaces; ++i) PopCharacter(name_);
    name_ += typed.text;
    CutTo(name_, kMaxBytes);
  }
  ShowField();
}

void SignInView::ShowField() {
  // A caret that blinks twice a second while the page listens.
  const bool caret = TextInput::Active() && static_cast<int>(Time::unscaledTime() * 2) % 2 == 0;
  if (Text* f = field.Get()) f->SetText(name_ + (caret ? "|" : " "));
}

}  // namespace korvane
