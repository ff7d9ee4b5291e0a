#include "snake/camera_adapt_size_to_keep_same_width.h"

#include "foundation/component_extensions.h"
#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"
#include "platform/ui/image.h"
#include "snake/field_view.h"

namespace korvane {

void CameraAdaptSizeToKeepSameWidth::ReadTuning(TuningRecord& record) {
  // The visible width of the field, in world units: 0 would leave nothing to see.
  record.Read("width", width, Range{0.5f, 500.f});
}

void CameraAdaptSizeToKeepSameWidth::Start() {
  // The walls close the corridor of the reference view whatever the window: a wider screen
  // shows more beside them (its borders), never a wider corridor.
  const float h = width * static_cast<float>(FieldView::kHeightPixels) / static_cast<float>(FieldView::kWidthPixels);
  float z = -transform().position().z;  // the walls lie in the play field's plane
  for (const Ref<BoxCollider>& wall : {LeftBoxCollider, RightBoxCollider})
    if (BoxCollider* box = wall.Get()) box->SetSize({kWallThickness, h, 0});
  if (BoxCollider* left = LeftBoxCollider.Get())
    left->transform().SetLocalPosition({-width * 0.5f - kWallThickness * 0.5f, 0, z});
  if (BoxCollider* right = RightBoxCollider.Get())
    right->transform().SetLocalPosition({kWallThickness * 0.5f + width * 0.5f, 0, z});
  devicesRatio = FieldView::ShownWidthFactor(AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
  if (devicesRatio != 1) addIPadBorders();
  addBars();
}

void CameraAdaptSizeToKeepSameWidth::addIPadBorders() {
  GameObject* canvas = UICanevas.Get();
  if (!canvas) return;
  ComponentExtensions::AddChild(canvas, bordersTemplate.Get(), false, /*addAtStart=*/true);
}

void CameraAdaptSizeToKeepSameWidth::addBars() {
  GameObject* canvas = UICanevas.Get();
  if (!canvas) return;
  for (Ref<RectTransform>* bar : {&topBar, &bottomBar}) {
    GameObject* o = GameObject::Create(bar == &topBar ? "TopBar" : "BottomBar");
    o->transform().SetParent(&canvas->transform(), false);
    o->transform().SetAsFirstSibling();  // behind the interface, over the field
    o->SetLayer(canvas->layer());
    auto* rect = o->AddComponent<RectTransform>();
    rect->sizeDelta = {0, 0};
    auto* image = o->AddComponent<Image>();
    image->color = kBarColor;
    image->raycastTarget = false;  // a tap on a bar still reaches the game
    o->SetActive(false);
    *bar = rect;
  }
}

void CameraAdaptSizeToKeepSameWidth::fitBars(float halfHeight) {
  const float hidden = halfHeight > maxShownHalfHeight ? (halfHeight - maxShownHalfHeight) / (2 * halfHeight) : 0;
  for (RectTransform* bar : {topBar.Get(), bottomBar.Get()}) {
    if (!bar) continue;
    bar->gameObject()->SetActive(hidden > 0);
    const bool top = bar == topBar.Get();
    bar->anchorMin = {0, top ? 1 - hidden : 0};
    bar->anchorMax = {1, top ? 1 : hidden};
  }
}

void CameraAdaptSizeToKeepSameWidth::LateUpdate() {
  Camera* cam = cameraComponent.Get();
  const int wpx = AppInfo::ScreenWidth(), hpx = AppInfo::ScreenHeight();
  if (!cam || wpx == 0) return;
  // The band follows the window's shape, as a pointer's conversion does (snake/field_view.h).
  devicesRatio = FieldView::ShownWidthFactor(wpx, hpx);
  cam->SetOrthographicSize(devicesRatio * (width * 0.5f * static_cast<float>(hpx)) / static_cast<float>(wpx));
  fitBars(cam->orthographicSize());
}

}  // namespace korvane
