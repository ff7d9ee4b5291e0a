#pragma once
// The per-class scene singleton: the first object of a class created registers itself; a
// second copy logs a warning and removes its whole scene object at the end of the frame.
// A registration whose object has been destroyed reads as missing.
//
//   class Spawner : public Component, public SceneSingleton<Spawner> { ... Awake() {
//     if (!RegisterInstance(this)) return; ...own creation work... } }
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {

template <typename T>
class SceneSingleton {
 public:
  // Never creates one; null before the object exists and after it is gone.
  static T* Instance() { return instance.Get(); }

 protected:
  // True when `self` is now the registered instance; false when it was a second copy.
  static bool RegisterInstance(T* self) {
    if (!instance.IsMissing() && instance.Get() != self) {
      Log::Warning("A singleton can only be instantiated once!");
      Destroy(self->gameObject());
      return false;
    }
    instance = self;
    return true;
  }
  static void ReleaseInstance(const T* self) {
    if (instance.Get() == self) instance.Reset();
  }

 private:
  static inline Ref<T> instance;
};

}  // namespace korvane
