#include "platform/render/world_view.h"

#include "platform/camera/camera.h"
#include "platform/core/app_info.h"

namespace korvane::WorldView {
namespace {
std::function<Affine2(Vector2)>& Provider() {
  static std::function<Affine2(Vector2)> provider;
  return provider;
}
}  // namespace

Affine2 Orthographic(Vector2 centre, float halfHeight, Vector2 screen) {
  float ppu = halfHeight > 0 ? screen.y / (2 * halfHeight) : 1.0f;
  return {ppu, 0, 0, ppu, screen.x * 0.5f - centre.x * ppu, screen.y * 0.5f - centre.y * ppu};
}

Affine2 WorldToScreen(Vector2 screen) {
  if (Provider()) return Provider()(screen);
  if (const Camera* camera = Camera::main()) {
    // The camera maps to the application's screen size; a target of another size (a
    // screenshot, a window between resize events) is the same view scaled.
    float sw = static_cast<float>(AppInfo::ScreenWidth()), sh = static_cast<float>(AppInfo::ScreenHeight());
    if (sw > 0 && sh > 0) {
      Vector3 o = camera->WorldToScreenPoint({0, 0, 0});
      Vector3 x = camera->WorldToScreenPoint({1, 0, 0});
      Vector3 y = camera->WorldToScreenPoint({0, 1, 0});
      Affine2 view{x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y};
      return Affine2::Scale(screen.x / sw, screen.y / sh) * view;
    }
  }
  // No camera: what a new camera at the origin would show.
  return Orthographic({0, 0}, Camera::kDefaultOrthographicSize, screen);
}

void SetProvider(std::function<Affine2(Vector2)> provider) { Provider() = std::move(provider); }

}  // namespace korvane::WorldView
