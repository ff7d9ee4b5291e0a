#pragma once
// The sign-in page: the player types a name, and "OK" hands it on; "CANCEL" gives up. The
// typed text comes from TextInput while the page is open. What makes a name valid is checked
// by whoever receives it, who shows the reason here when it is refused.
#include <functional>
#include <string>

#include "platform/ui/text.h"
#include "ui/ui_panel.h"

namespace korvane {

class SignInView : public UIPanel {
  KORVANE_COMPONENT(SignInView)
 public:
  Ref<Text> field, message;
  std::function<void(const std::string& name)> onSubmit;
  std::function<void()> onCancel;

  // A name typed by script as the page opens, and submitted (headless runs, --player-name).
  static inline std::string ScriptedName;
  // Typed text is cut at this many bytes: a name has at most 24 characters of up to 4 bytes.
  static constexpr size_t kMaxBytes = 96;

  void Open(const std::string& prompt);
  void Close();
  void Submit();
  void Cancel();
  // Shows why the name was refused; the page stays open.
  void ShowMessage(const std::string& text);
  const std::string& name() const { return name_; }
  void SetName(std::string name);

 protected:
  void Update() override;

 private:
  void ShowField();
  std::string name_;
};

}  // namespace korvane
