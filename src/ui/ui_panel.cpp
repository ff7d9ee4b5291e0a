/*
 * Runs showing and hiding as two tweens whose callbacks, not the calls that start them, change the
 * panel's state. IsPanelActive therefore stays false through a fade-in and turns false again when
 * a fade-out starts; in between, IsActivating and IsDeactivating tell what is under way by looking
 * up the tween ids.
 */
#include "ui/ui_panel.h"

#include "foundation/component_extensions.h"
#include "platform/core/game_object.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "ui/ui_cues.h"

namespace korvane {

void UIPanel::Awake() {
  // The page takes its first state without a sound.
  waking_ = true;
  if (isActiveOnStart) ActivatePanel();
  else DeactivatePanel();
  waking_ = false;
}

void UIPanel::Cue(const char* cue) const {
  if (!waking_)
    if (const GameObject* o = gameObject()) UICues::Play(cue, o->name());
}

CanvasGroup& UIPanel::canvasGroup() {
  CanvasGroup* group = gameObject()->GetComponent<CanvasGroup>();
  return group ? *group : *gameObject()->AddComponent<CanvasGroup>();
}

std::string UIPanel::FadeId(const char* kind) const { return std::to_string(GetInstanceID()) + kind; }

bool UIPanel::IsActivating() const { return Tweens::IsTweening(FadeId("Activate")); }
bool UIPanel::IsDeactivating() const { return Tweens::IsTweening(FadeId("Deactivate")); }

Tween UIPanel::Fade(float to, float seconds, UpdateType update) {
  CanvasGroup& group = canvasGroup();
  return Tweens::Field(group, group.alpha, to, seconds).SetUpdate(update, true);
}

// Fades run in the physics-step pass and in real time, whatever the game's time scale.
Tween UIPanel::ShowAnimation() { return Fade(1, FadeInTime, UpdateType::Fixed); }
Tween UIPanel::HideAnimation() { return Fade(0, FadeOutTime, UpdateType::Fixed); }

void UIPanel::ActivatePanel() {
  // Asked before the new tween takes the id, which would make IsActivating true. A panel already
  // open or opening stays silent.
  if (!IsPanelActive && !IsActivating()) Cue("PageOpen");
  if (GameObject* o = gameObject()) ComponentExtensions::Activate(o);
  Tweens::Kill(FadeId("Deactivate"));
  // The callbacks may run after the panel is gone, so they hold a Ref and test it.
  Ref<UIPanel> self = this;
  ShowAnimation()
      .OnStart([self] {
        if (UIPanel* p = self.Get()) p->OnReadyToActivate.Invoke();
      })
      .OnComplete([self] {
        UIPanel* p = self.Get();
        if (!p) return;
        CanvasGroup& group = p->canvasGroup();
        group.interactable = true;
        group.blocksRaycasts = true;
        // Set before OnActivate, so its listeners see an active panel.
        p->IsPanelActive = true;
        p->OnActivate.Invoke();
      })
      .SetId(FadeId("Activate"));
}

void UIPanel::DeactivatePanel() {
  // Must come before the kill below: a panel closed halfway through its fade-in has IsPanelActive
  // still false, and only the running tween shows that it was opening.
  if ((IsPanelActive || IsActivating()) && !IsDeactivating()) Cue("PageClose");
  Tweens::Kill(FadeId("Activate"));
  Ref<UIPanel> self = this;
  HideAnimation()
      .OnStart([self] {
        UIPanel* p = self.Get();
        if (!p) return;
        CanvasGroup& group = p->canvasGroup();
        group.interactable = false;
        group.blocksRaycasts = false;
        p->IsPanelActive = false;
        p->OnReadyToDeactivate.Invoke();
      })
      .OnComplete([self] {
        UIPanel* p = self.Get();
        if (!p) return;
        // The object goes off first, so OnDeactivate's listeners run with it already disabled.
        if (p->DisableObjectOnDeactivation) ComponentExtensions::Deactivate(p->gameObject());
        p->OnDeactivate.Invoke();
      })
      .SetId(FadeId("Deactivate"));
}

}  // namespace korvane
