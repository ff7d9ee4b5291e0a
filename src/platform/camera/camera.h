#pragma once
// An orthographic camera. It looks along its object's -z (from the viewer's side onto the play
// field at z = 0); its position and turn come from its transform and its aspect from the screen
// size. Screen points are pixels with y up from the bottom edge and, as z, the distance in front
// of the camera.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace korvane {

class Camera final : public Component {
  KORVANE_COMPONENT(Camera)

 public:
  Camera() = default;
  Camera(const Camera& other) : Component(other), orthographicSize_(other.orthographicSize_) {}

  static constexpr float kDefaultOrthographicSize = 5;

  // Half the view's height in world units; > 0.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float halfHeight);
  // Screen width over height; 1 while the screen has no size.
  float aspect() const;
  // The view's width and height in world units: 2 × size × aspect by 2 × size.
  Vector2 ViewSize() const;

  // With no screen size every screen point is the view's centre, and every world point maps to
  // pixel (0, 0).
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The same for a screen of `screen` pixels showing `halfHeight` world units above and below
  // the camera, whatever the window is: a view of fixed shape that play can be measured in.
  Vector3 ScreenToWorldPoint(Vector3 screenPoint, Vector2 screen, float halfHeight) const;
  Vector3 WorldToScreenPoint(Vector3 world, Vector2 screen, float halfHeight) const;

  // The first switched-on camera tagged "MainCamera", else the first switched-on camera; null
  // when there is none.
  static Camera* main();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float orthographicSize_ = kDefaultOrthographicSize;
};

}  // namespace korvane
