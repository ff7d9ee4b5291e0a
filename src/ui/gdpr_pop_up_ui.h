#pragma once
// The data-protection notice: a panel with an accept button, which stores the consent in the
// profile, and a link to the privacy policy, opened in the system browser. It opens at start
// only when `WasActive` is set; accepting clears it.
#include <string>

#include "ui/ui_panel.h"

namespace korvane {

class GDPRPopUpUI : public UIPanel {
  KORVANE_COMPONENT(GDPRPopUpUI)
 public:
  std::string PrivacyPolicyLink = "https://korvane.example/privacy";

  static GDPRPopUpUI* Instance() { return instance.Get(); }
  static inline bool WasActive = false;

  void OnRecieveGDPRConsent();
  void OnClickPrivacyPolicyLink();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline Ref<GDPRPopUpUI> instance;
};

}  // namespace korvane
