#pragma once
// Tells what each frame of a run did, for the run report: steady play, the load of a scene, or
// the frames after a load in which the scene's pools still make their copies ahead of need
// (the load's own work, spread over frames so that the first one does not wait for all of it).
#include <vector>

#include "foundation/pool_base.h"
#include "platform/core/engine.h"

namespace korvane {

enum class FrameKind { Steady, SceneLoad, PoolWarmUp };

class FrameClassifier {
 public:
  explicit FrameClassifier(const Engine& engine) : engine_(engine), loads_(engine.sceneLoadCount()) {}

  // The kind of the frame that just ended. Allocates only on a frame that loaded a scene.
  FrameKind Classify();

 private:
  bool PoolsWarming() const;

  const Engine& engine_;
  int loads_;
  bool warming_ = false;  // at the end of the last frame
  std::vector<PoolBase*> found_;
  std::vector<Ref<PoolBase>> pools_;  // the loaded scene's pools
};

}  // namespace korvane
