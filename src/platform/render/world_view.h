#pragma once
// Where the world lands on the screen this frame: an affine map from world units (x, y of
// the play plane) to screen pixels (y up from the bottom edge), from the main camera.
#include <functional>

#include "platform/core/math.h"
#include "platform/render/affine2.h"

namespace korvane::WorldView {

// The main camera's mapping (Camera::main) for a target of this size; without a camera, that
// of a new camera at the origin (the world origin at the screen's centre).
Affine2 WorldToScreen(Vector2 screenPixels);

// Replaces the camera lookup (tests, tools); an empty function restores it.
void SetProvider(std::function<Affine2(Vector2 screenPixels)> provider);

// The mapping of an orthographic view of `halfHeight` world units above and below `centre`.
Affine2 Orthographic(Vector2 centre, float halfHeight, Vector2 screenPixels);

}  // namespace korvane::WorldView
