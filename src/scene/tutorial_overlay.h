#pragma once
// The first-run tutorial: three short hints over the start of a run, one after another — hold
// and drag to steer (a finger sweeps across the card, its trail behind it), a block's number
// is what it costs in balls, and ball pickups lengthen the snake (a ring marks the next one
// ahead of the head). It only draws: nothing in it takes the pointer but its SKIP button, and it reads
// the field without moving anything or drawing a random number, so a run plays the same with
// it or without it. When it is due is the preferences' (session/tutorial_progress.h).
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"

namespace korvane {

class TutorialOverlay : public Component {
  KORVANE_COMPONENT(TutorialOverlay)
 public:
  static constexpr int kSteps = 3;
  static constexpr float kStepSeconds = 3.5f;
  static constexpr float kFadeSeconds = 0.3f;

  // Built by BuildTutorialOverlay: the page that shows and fades, each step's hint and
  // picture, the finger and its trail, the ring over a pickup, and the scaler that turns screen
  // pixels into canvas units.
  Ref<GameObject> page;
  Ref<CanvasGroup> group;
  std::array<Ref<GameObject>, kSteps> steps;
  Ref<RectTransform> finger;
  std::vector<Ref<RectTransform>> trail;
  Ref<RectTransform> pickupRing;
  Ref<CanvasScaler> scaler;

  // From its first hint, whatever the preferences say.
  void Begin();
  // The SKIP button: gone, and done for good.
  void Skip();
  bool IsShowing() const { return showing_; }
  // The step shown at `seconds` into the tutorial; kSteps once it is over.
  static int StepAt(float seconds);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Hide();
  void ShowStep(int step);
  void MoveFinger();
  void MarkPickup();

  bool showing_ = false;
  float seconds_ = 0;
  int step_ = -1;
  int runStarted_ = 0;  // the listener's handle
};

// Builds the overlay under the canvas, hidden; it shows at the start of a run when it is due.
TutorialOverlay* BuildTutorialOverlay(Transform& root, CanvasScaler& scaler);

}  // namespace korvane
