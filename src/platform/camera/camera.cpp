/*
 * Converts between screen pixels and world points for an orthographic view, and keeps the list
 * from which the main camera is picked. The short conversions pass the current screen size and the
 * camera's own half height to the longer ones, which work in the camera's local space. Enabling
 * and disabling a camera edits the static list that main() searches.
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

Vector2 ScreenSize() {
  return {static_cast<float>(AppInfo::ScreenWidth()), static_cast<float>(AppInfo::ScreenHeight())};
}

}  // namespace

void Camera::SetOrthographicSize(float halfHeight) {
  // Negated so that NaN, which fails every comparison, is refused along with zero and negative
  // sizes.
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
  if (!HasScreen()) return transform().position() + transform().rotation() * Vector3{0, 0, -screen.z};
  return ScreenToWorldPoint(screen, ScreenSize(), orthographicSize_);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  if (!HasScreen()) return {0, 0, -(transform().rotation().Inverse() * (world - transform().position())).z};
  return WorldToScreenPoint(world, ScreenSize(), orthographicSize_);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint, Vector2 screen, float halfHeight) const {
  const Vector2 view{2 * halfHeight * (screen.x / screen.y), 2 * halfHeight};
  // On a 540 by 960 screen with half height 5 the view is 5.625 by 10, so pixel (540, 480) becomes
  // local x 2.8125, y 0.
  const Vector3 local{(screenPoint.x / screen.x - 0.5f) * view.x, (screenPoint.y / screen.y - 0.5f) * view.y,
                      -screenPoint.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 screen, float halfHeight) const {
  // The position comes off before the turn is undone, the reverse of the order in
  // ScreenToWorldPoint, so the two invert each other.
  const Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  const Vector2 view{2 * halfHeight * (screen.x / screen.y), 2 * halfHeight};
  return {(local.x / view.x + 0.5f) * screen.x, (local.y / view.y + 0.5f) * screen.y, -local.z};
}

Camera* Camera::main() {
  const auto& cameras = Enabled();
  for (Camera* c : cameras)
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

void Camera::OnEnable() { Enabled().push_back(this); }

// Erasing keeps the remaining cameras in order, which main() relies on for its choice.
void Camera::OnDisable() { std::erase(Enabled(), this); }

}  // namespace korvane
