#include "app/frame_kind.h"

namespace korvane {

bool FrameClassifier::PoolsWarming() const {
  for (const Ref<PoolBase>& pool : pools_)
    if (const PoolBase* p = pool.Get(); p && p->Warming()) return true;
  return false;
}

FrameKind FrameClassifier::Classify() {
  if (engine_.sceneLoadCount() != loads_) {
    loads_ = engine_.sceneLoadCount();
    found_.clear();
    for (GameObject* root : engine_.RootObjects()) root->GetComponentsInChildren(found_, true);
    pools_.assign(found_.begin(), found_.end());
    warming_ = PoolsWarming();
    return FrameKind::SceneLoad;
  }
  // A frame that started warm-up work belongs to it, the one that made the last copy too.
  const bool wasWarming = warming_;
  warming_ = PoolsWarming();
  return wasWarming || warming_ ? FrameKind::PoolWarmUp : FrameKind::Steady;
}

}  // namespace korvane
