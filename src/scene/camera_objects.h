#pragma once
// The main camera of the scene "main" with the corridor's walls: two side walls and a top
// wall, children of the camera, so that they climb with it.
namespace korvane {

class Camera;
class CameraAdaptSizeToKeepSameWidth;
class CameraFollowController;
class SideCollider;
class TuningFile;

struct CameraObjects {
  Camera* camera = nullptr;
  CameraAdaptSizeToKeepSameWidth* adapt = nullptr;
  CameraFollowController* follow = nullptr;
  SideCollider* left = nullptr;
  SideCollider* right = nullptr;
  // The view in world units on this screen, before the camera's first sizing.
  float viewWidth = 0, viewHeight = 0;
};

// Applies the records "CameraAdaptSizeToKeepSameWidth" and "CameraFollowController".
CameraObjects BuildCameraObjects(TuningFile& snake);

}  // namespace korvane
