/*
 * Keeps one notice reachable through a static reference and carries its two clicks to the profile
 * and the browser.
 */
#include "ui/gdpr_pop_up_ui.h"

#include "persistence/player_data_manager.h"
#include "platform/services/browser.h"

namespace korvane {

void GDPRPopUpUI::Awake() {
  if (!instance) instance = this;
  // Must come before the base Awake, which reads isActiveOnStart to open or close the panel.
  if (WasActive) isActiveOnStart = true;
  UIPanel::Awake();
}

void GDPRPopUpUI::OnDestroy() {
  // A second notice being destroyed leaves the registered one in place.
  if (instance.Get() == this) instance.Reset();
}

void GDPRPopUpUI::OnRecieveGDPRConsent() {
  WasActive = false;
  DeactivatePanel();
  // Saved by the next heartbeat, within a second.
  if (auto& profile = PlayerDataManager::playerData) profile->HasPlayerGivenGDPRConsent = true;
}

void GDPRPopUpUI::OnClickPrivacyPolicyLink() { Browser::OpenUrl(PrivacyPolicyLink); }

}  // namespace korvane
