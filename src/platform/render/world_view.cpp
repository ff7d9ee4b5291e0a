#include "platform/render/world_view.h"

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
  float halfHeight = screen.x > 0 ? 10.8f * 0.5f * screen.y / screen.x : 9.6f;
  return Orthographic({0, 0}, halfHeight, screen);
}

void SetProvider(std::function<Affine2(Vector2)> provider) { Provider() = std::move(provider); }

}  // namespace korvane::WorldView
