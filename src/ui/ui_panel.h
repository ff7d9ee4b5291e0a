#pragma once
// A page or pop-up that fades in and out as a whole through the canvas group of its object.
// It takes input only once its fade-in has finished and gives input up as soon as its
// fade-out starts. Each fade carries the id "<instance id>Activate" or "<instance
// id>Deactivate"; starting one kills the other without completing it, so a panel reversed
// mid-fade goes on from the opacity it had.
#include <string>

#include "platform/core/component.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_action.h"

namespace korvane {

class UIPanel : public Component {
  KORVANE_COMPONENT(UIPanel)
 public:
  bool IsPanelActive = false;
  bool DisableObjectOnDeactivation = false;
  bool isActiveOnStart = true;
  float FadeInTime = 0.2f;
  float FadeOutTime = 0.2f;

  UIAction OnReadyToActivate;    // a fade-in starts
  UIAction OnActivate;           // a fade-in completed
  UIAction OnReadyToDeactivate;  // a fade-out starts
  UIAction OnDeactivate;         // a fade-out completed

  virtual void ActivatePanel();
  void DeactivatePanel();
  void TogglePanel() { IsPanelActive ? DeactivatePanel() : ActivatePanel(); }
  void TogglePanel(bool isOn) { isOn ? ActivatePanel() : DeactivatePanel(); }
  bool IsActivating() const;
  bool IsDeactivating() const;

  // The group on the panel's object, added at the first use when it has none.
  CanvasGroup& canvasGroup();

 protected:
  // The fades; a panel with its own look may replace them.
  virtual Tween ShowAnimation();
  virtual Tween HideAnimation();
  // The canvas group's opacity to `to`, in real time, updated in the given pass.
  Tween Fade(float to, float seconds, UpdateType update);
  void Awake() override;

 private:
  std::string FadeId(const char* kind) const;
  // Says "PageOpen" or "PageClose" with the page's name, unless the page is taking its first state.
  void Cue(const char* cue) const;
  bool waking_ = false;
};

}  // namespace korvane
