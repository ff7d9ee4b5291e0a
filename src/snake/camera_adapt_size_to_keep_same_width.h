#pragma once
// Sizes the orthographic camera so that the corridor fills the screen's width on every phone,
// and shows a band 1.5 times wider with decorative borders on wider screens (tablets). Sets
// up the side walls, children of the camera, at the corridor's edges, the same on every screen:
// they are play, sized for the reference view (snake/field_view.h), not for the window.
#include "platform/camera/camera.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/rect_transform.h"

namespace korvane {

class TuningRecord;

class CameraAdaptSizeToKeepSameWidth : public Component {
  KORVANE_COMPONENT(CameraAdaptSizeToKeepSameWidth)

 public:
  Ref<Camera> cameraComponent;
  static constexpr float kDefaultWidth = 10.8f;
  float width = kDefaultWidth;  // world width of the corridor on a phone screen
  Ref<BoxCollider> LeftBoxCollider, RightBoxCollider;
  float devicesRatio = 1;  // 1 on phone-shaped screens, 1.5 on wider ones; follows the window
  Ref<GameObject> bordersTemplate;  // decoration added on wide screens
  Ref<GameObject> UICanevas;        // receives the borders and the bars
  // Half the height of the field that may be shown, in world units about the camera: the band
  // between the generator's window bottom (where objects are recycled) and its top (where lines
  // appear). A taller screen shows the field in that band between two bars, so that nothing is
  // seen appearing or vanishing; the scene sets it from the generator.
  float maxShownHalfHeight = 12;
  Ref<RectTransform> topBar, bottomBar;  // made at start under the canvas

  void ReadTuning(TuningRecord& record);

  // Screens at least this much taller than wide are phone-shaped.
  static constexpr float kPhoneRatio = 1.4f;
  static constexpr float kWallThickness = 6;
  static constexpr Color kBarColor{0.05f, 0.06f, 0.1f, 1};

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void addIPadBorders();
  void addBars();
  // Shows the bars over what lies beyond maxShownHalfHeight of a view `halfHeight` high.
  void fitBars(float halfHeight);
};

}  // namespace korvane
