#pragma once
// The back key (Escape, the phone's back button), step by step: a house video playing is
// closed early, an open panel is closed (the pause resumes the run; the data notice closes
// without consent and comes back when asked again; the sign-in page gives up the sign-in), a run is paused, the
// game-over screen continues, and the menu asks before quitting. It never quits at once.
#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "ui/ui_panel.h"

namespace korvane {

class BackNavigation : public Component, public SceneSingleton<BackNavigation> {
  KORVANE_COMPONENT(BackNavigation)
 public:
  Ref<UIPanel> pausePanel, quitPanel, minerPanel, consentPanel;

  void Back();
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

 protected:
  void Awake() override { RegisterInstance(this); }
  void OnDestroy() override;

 private:
  bool paused_ = false;
};

// Whether a panel shows or is on its way in.
bool IsOpen(const UIPanel* panel);

}  // namespace korvane
