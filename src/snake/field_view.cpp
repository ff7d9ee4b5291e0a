#include "snake/field_view.h"

#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"

namespace korvane::FieldView {
namespace {

constexpr Vector2 kScreen{static_cast<float>(kWidthPixels), static_cast<float>(kHeightPixels)};

}  // namespace

float ShownWidthFactor(int width, int height) {
  if (width <= 0) return 1;
  const float ratio = static_cast<float>(height) / static_cast<float>(width);
  return ratio >= CameraAdaptSizeToKeepSameWidth::kPhoneRatio ? 1.0f : 1.5f;
}

Vector2 ReferencePixels(const PointerSample& sample) {
  int w = sample.screenWidth, h = sample.screenHeight;
  if (w <= 0 || h <= 0) {
    w = AppInfo::ScreenWidth();
    h = AppInfo::ScreenHeight();
  }
  if (w <= 0 || h <= 0 || (w == kWidthPixels && h == kHeightPixels)) return sample.position;
  // Reference pixels per pixel of the sample's screen, as a ratio of whole numbers: a float
  // position times the numerator is exact in a double, and the one division rounds the exact
  // value. Both screens are centred on the camera.
  const double numerator = ShownWidthFactor(w, h) == 1.0f ? kWidthPixels : kWidthPixels * 3 / 2;
  const double x = (static_cast<double>(sample.position.x) - w / 2.0) * numerator / w + kWidthPixels / 2.0;
  const double y = (static_cast<double>(sample.position.y) - h / 2.0) * numerator / w + kHeightPixels / 2.0;
  return {static_cast<float>(x), static_cast<float>(y)};
}

float HalfHeight(float corridorWidth) { return corridorWidth * 0.5f * kScreen.y / kScreen.x; }

float CorridorWidth(const Camera& camera) {
  const auto* adapt = camera.gameObject()->GetComponent<CameraAdaptSizeToKeepSameWidth>();
  return adapt ? adapt->width : CameraAdaptSizeToKeepSameWidth::kDefaultWidth;
}

Vector3 ToWorld(const Camera& camera, Vector2 referencePixels) {
  return camera.ScreenToWorldPoint({referencePixels.x, referencePixels.y, 0}, kScreen, HalfHeight(CorridorWidth(camera)));
}

Vector3 ToReferencePixels(const Camera& camera, Vector3 world) {
  return camera.WorldToScreenPoint(world, kScreen, HalfHeight(CorridorWidth(camera)));
}

Vector2 PointerOnField(const Camera& camera, const PointerSample& sample) {
  const Vector3 world = ToWorld(camera, ReferencePixels(sample));
  return {world.x, world.y};
}

}  // namespace korvane::FieldView
