#pragma once
// The view the game plays in, whatever the window shows. Every screen shares the camera's centre
// and shows the corridor's width (1.5 times it on screens wider than a phone's), so a pixel of
// any screen names one point of the field; play measures that point on a reference screen of
// 540 × 960 pixels: the corridor's width across, a phone's height. The head's steering, the
// autoplayer's finger and the fire balls' fall out of the view are measured there, so a run plays
// the same on every window and a replay on any screen. What the window shows beyond the
// reference view (a taller phone sees more of the field) is only drawn. See docs/runner.md.
#include "platform/core/math.h"
#include "platform/input/input.h"

namespace korvane {

class Camera;

namespace FieldView {

inline constexpr int kWidthPixels = 540, kHeightPixels = 960;

// The world width a `width` × `height` screen shows, in corridor widths: 1 on phone-shaped
// screens, 1.5 on wider ones (tablets).
float ShownWidthFactor(int width, int height);

// A pointer sample in reference pixels, converted with the size of the screen it was taken on
// (the current screen when it names none). The exact value is rounded once, so a position gives
// the same bits whatever screen it was taken on (a pixel of a 1080-wide screen and its half on a
// 540-wide one), and a sample of the reference screen is returned as it is.
Vector2 ReferencePixels(const PointerSample& sample);

// Half the reference view's height in world units, for a corridor `corridorWidth` wide.
float HalfHeight(float corridorWidth);
// The corridor's width set on the camera (its CameraAdaptSizeToKeepSameWidth), else the default.
float CorridorWidth(const Camera& camera);

// Reference pixels to the field and back, seen from `camera`.
Vector3 ToWorld(const Camera& camera, Vector2 referencePixels);
Vector3 ToReferencePixels(const Camera& camera, Vector3 world);
// Where on the field a pointer sample points (x and y).
Vector2 PointerOnField(const Camera& camera, const PointerSample& sample);

}  // namespace FieldView
}  // namespace korvane
