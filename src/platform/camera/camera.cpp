/*
 * Converts between screen pixels and world points for an orthographic view, and keeps the
 * process-wide list of switched-on cameras. Both conversions pass through camera-local space,
 * scaled by ViewSize and the current screen size, so one mirrors the other while the screen has a
 * size. OnEnable and OnDisable maintain the list that main() searches.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

// Switched-on cameras in the order they were switched on.
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}

bool HasScreen() { return AppInfo::ScreenWidth() > 0 && AppInfo::ScreenHeight() > 0; }

}  // namespace

void Camera::SetOrthographicSize(float halfHeight) {
  // The negated comparison also refuses NaN. A size of zero would make WorldToScreenPoint divide
  // by zero.
  if (!(halfHeight > 0) || !std::isfinite(halfHeight)) {
    Log::Error("Camera.orthographicSize must be a positive number, not " + std::to_string(halfHeight) + "; it stays " +
               std::to_string(orthographicSize_));
    return;
  }
  orthographicSize_ = halfHeight;
}

float Camera::aspect() const {
  if (!HasScreen()) return 1;
  return static_cast<float>(AppInfo::ScreenWidth()) / static_cast<float>(AppInfo::ScreenHeight());
}

Vector2 Camera::ViewSize() const { return {2 * orthographicSize_ * aspect(), 2 * orthographicSize_}; }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Vector2 view = ViewSize();
  Vector3 local{0, 0, -screen.z};
  if (HasScreen()) {
    // With size 5 on a 540 by 960 screen the view is 5.625 by 10, so pixel x 540 gives local x
    // 2.8125 and pixel x 0 gives -2.8125.
    local.x = (screen.x / static_cast<float>(AppInfo::ScreenWidth()) - 0.5f) * view.x;
    local.y = (screen.y / static_cast<float>(AppInfo::ScreenHeight()) - 0.5f) * view.y;
  }
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  if (!HasScreen()) return {0, 0, -local.z};
  Vector2 view = ViewSize();
  return {(local.x / view.x + 0.5f) * static_cast<float>(AppInfo::ScreenWidth()),
          (local.y / view.y + 0.5f) * static_cast<float>(AppInfo::ScreenHeight()), -local.z};
}

Camera* Camera::main() {
  const auto& cameras = Enabled();
  for (Camera* c : cameras)
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

// A camera switched off and on again goes to the back, which can change what main() returns.
void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() { std::erase(Enabled(), this); }

}  // namespace korvane
