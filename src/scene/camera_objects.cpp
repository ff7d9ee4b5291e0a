#include "scene/camera_objects.h"

#include "foundation/tuning_file.h"
#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layer_mask.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"
#include "snake/camera_follow_controller.h"
#include "snake/field_view.h"
#include "snake/side_collider.h"

namespace korvane {
namespace {

BoxCollider* MakeWall(const char* name, Transform& parent) {
  GameObject* o = GameObject::Create(name);
  o->SetLayer(LayerMask::kDefault);
  o->transform().SetParent(&parent, false);
  return o->AddComponent<BoxCollider>();
}

}  // namespace

CameraObjects BuildCameraObjects(TuningFile& snake) {
  CameraObjects out;
  GameObject* o = GameObject::Create("Main Camera");
  o->SetTag("MainCamera");
  o->transform().SetPosition({0, 0, -10});
  out.camera = o->AddComponent<Camera>();

  BoxCollider* left = MakeWall("LeftWall", o->transform());
  BoxCollider* right = MakeWall("RightWall", o->transform());
  BoxCollider* top = MakeWall("TopWall", o->transform());
  out.left = left->gameObject()->AddComponent<SideCollider>();
  out.left->direction = SideType::Left;
  out.right = right->gameObject()->AddComponent<SideCollider>();
  out.right->direction = SideType::Right;

  out.adapt = o->AddComponent<CameraAdaptSizeToKeepSameWidth>();
  out.adapt->cameraComponent = out.camera;
  out.adapt->LeftBoxCollider = left;
  out.adapt->RightBoxCollider = right;
  out.adapt->ReadTuning(snake.Record("CameraAdaptSizeToKeepSameWidth"));
  // The top wall lies just above the reference view (snake/field_view.h), whatever the window.
  const float ratio = static_cast<float>(FieldView::kHeightPixels) / static_cast<float>(FieldView::kWidthPixels);
  float wpx = static_cast<float>(AppInfo::ScreenWidth());
  out.viewWidth = out.adapt->width;
  out.viewHeight = out.adapt->width * (wpx > 0 ? static_cast<float>(AppInfo::ScreenHeight()) / wpx : ratio);
  top->SetSize({out.adapt->width + 2 * CameraAdaptSizeToKeepSameWidth::kWallThickness, 1, 0});
  // Fire balls rise past the view to chip at the lines the generator has placed ahead
  // (docs/firing.md), and nothing else climbs faster than the camera: the top wall stops nothing.
  top->SetIsTrigger(true);
  top->transform().SetLocalPosition({0, (out.adapt->width * ratio + 1) * 0.5f, 10});

  out.follow = o->AddComponent<CameraFollowController>();
  out.follow->ReadTuning(snake.Record("CameraFollowController"));
  return out;
}

}  // namespace korvane
