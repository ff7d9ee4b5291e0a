#include "snake/camera_adapt_size_to_keep_same_width.h"

#include "foundation/component_extensions.h"
#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"

namespace korvane {

void CameraAdaptSizeToKeepSameWidth::ReadTuning(TuningRecord& record) {
  // The visible width of the field, in world units: 0 would leave nothing to see.
  record.Read("width", width, Range{0.5f, 500.f});
}

void CameraAdaptSizeToKeepSameWidth::Start() {
  float wpx = static_cast<float>(AppInfo::ScreenWidth());
  float hpx = static_cast<float>(AppInfo::ScreenHeight());
  if (!(wpx > 0)) return;  // no screen: nothing to fit
  float h = width * hpx / wpx;
  float z = -transform().position().z;  // the walls lie in the play field's plane
  for (const Ref<BoxCollider>& wall : {LeftBoxCollider, RightBoxCollider})
    if (BoxCollider* box = wall.Get()) box->SetSize({kWallThickness, h, 0});
  if (BoxCollider* left = LeftBoxCollider.Get())
    left->transform().SetLocalPosition({-width * 0.5f - kWallThickness * 0.5f, 0, z});
  if (BoxCollider* right = RightBoxCollider.Get())
    right->transform().SetLocalPosition({kWallThickness * 0.5f + width * 0.5f, 0, z});
  if (hpx / wpx >= kPhoneRatio) {
    devicesRatio = 1;
    return;
  }
  // A wider screen: a wider band, thinner walls at the same centres, the top wall raised.
  devicesRatio = 1.5f;
  addIPadBorders();
  const float tall = h * 1.8f;
  for (const Ref<BoxCollider>& wall : {LeftBoxCollider, RightBoxCollider})
    if (BoxCollider* box = wall.Get()) box->SetSize({3, tall, 0});
  if (BoxCollider* top = TopBoxCollider.Get()) {
    Vector3 p = top->transform().localPosition();
    top->transform().SetLocalPosition({p.x, (tall + 1) * 0.5f, p.z});
  }
}

void CameraAdaptSizeToKeepSameWidth::addIPadBorders() {
  GameObject* canvas = UICanevas.Get();
  if (!canvas) return;
  ComponentExtensions::AddChild(canvas, bordersTemplate.Get(), false, /*addAtStart=*/true);
}

void CameraAdaptSizeToKeepSameWidth::LateUpdate() {
  Camera* cam = cameraComponent.Get();
  int wpx = AppInfo::ScreenWidth();
  if (!cam || wpx == 0) return;
  float hpx = static_cast<float>(AppInfo::ScreenHeight());
  cam->SetOrthographicSize(devicesRatio * (width * 0.5f * hpx) / static_cast<float>(wpx));
}

}  // namespace korvane
