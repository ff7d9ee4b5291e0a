#pragma once
// How big a screen-space canvas's units are on the screen. With ScaleWithScreenSize the scale
// factor blends, on a logarithmic scale, between matching the reference width (match 0) and
// matching the reference height (match 1):
//   factor = 2^lerp(log2(screenW / refW), log2(screenH / refH), match)
// so match 0.5 on a screen 1.5 times the reference both ways gives 1.5, and on a screen twice
// as wide and half as high gives 1.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace korvane {

class CanvasScaler : public Component {
  KORVANE_COMPONENT(CanvasScaler)
 public:
  DrawRole drawRole() const override { return DrawRole::CanvasScaler; }
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;  // ConstantPixelSize
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;

  // Screen pixels per canvas unit for a screen of this size; 1 for a degenerate screen or
  // reference.
  float ScaleFactorFor(Vector2 screenPixels) const;
};

}  // namespace korvane
