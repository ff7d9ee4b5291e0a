#include "app/frame_kind.h"

namespace korvane {

FrameKind FrameClassifier::Classify() {
  if (engine_.sceneLoadCount() != loads_) {
    loads_ = engine_.sceneLoadCount();
    found_.clear();
    for (GameObject* root : Engine::Current().RootObjects()) root->GetComponentsInChildren(found_, true);
    pools_.assign(found_.begin(), found_.end());
    return FrameKind::SceneLoad;
  }
  for (const Ref<PoolBase>& pool : pools_)
    if (const PoolBase* p = pool.Get(); p && p->Warming()) return FrameKind::PoolWarmUp;
  return FrameKind::Steady;
}

}  // namespace korvane
