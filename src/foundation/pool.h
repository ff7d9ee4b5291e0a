#pragma once
// A pool of copies of one template. `size` copies are made at creation; when the pool runs
// dry it makes one more and counts it, so `size` always counts every copy made. The object
// returned last is handed out first.
#include <string>
#include <vector>

#include "foundation/pool_base.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {

template <typename T>
class Pool : public PoolBase {
 public:
  Ref<T> model;
  int size = 0;
  // Copies made ahead of need after creation, a few each frame, until the pool holds this many:
  // the heaviest load's need is ready before it comes without making the scene's first frame
  // wait for all of it, and play then never copies the template.
  int warmSize = 0;
  static constexpr int kWarmCopiesPerFrame = 24;

  void DestroyPoolInstance(PoolInstance* instance) override {
    if (!instance || !instance->CanDestroy()) return;
    PoolBase::DestroyPoolInstance(instance);
    destroyed.push_back(Ref<T>(static_cast<T*>(instance)));
  }

  void CreatePool() {
    destroyed.reserve(static_cast<size_t>(size > 0 ? size : 0));
    for (int i = 0; i < size; ++i) DestroyPoolInstance(InstantiatePoolInstance());
  }

  // A copy of the template under the pool's own object, switched off as its template is.
  T* InstantiatePoolInstance() {
    T* copy = Instantiate(*model, &transform());
    copy->Initialize(this);
    return copy;
  }

  // Neither switches the object on nor re-parents it: the factory does that.
  T* CreatePoolInstance() {
    T* obj = nullptr;
    while (!obj && !destroyed.empty()) {
      obj = destroyed.back().Get();  // a copy destroyed behind the pool's back is skipped
      destroyed.pop_back();
    }
    if (!obj) {
      obj = InstantiatePoolInstance();
      ++size;
      destroyed.reserve(static_cast<size_t>(size));  // now, not when the copies come back
    } else if (!obj->PoolInstanceIsDestroyed()) {
      Log::Error("Pop an active object : " + obj->name() + " (" + std::string(obj->TypeName()) + ")");
    }
    obj->SetPoolInstanceIsDestroyed(false);
    return obj;
  }

  int restingCount() const { return static_cast<int>(destroyed.size()); }
  bool warming() const { return model && size < warmSize; }
  int CopiesMade() const override { return size; }
  int CopiesResting() const override { return restingCount(); }

 protected:
  void Update() override {
    for (int i = 0; i < kWarmCopiesPerFrame && warming(); ++i) {
      ++size;
      destroyed.reserve(static_cast<size_t>(size));
      DestroyPoolInstance(InstantiatePoolInstance());
    }
  }

  // The pool's creation step; factories register as singletons first, then call it.
  void Awake() override {
    if (!model) {
      Log::Error("Pool on '" + name() + "' has no template");
      return;
    }
    model->SetCanDestroy(false);
    model->gameObject()->SetActive(false);
    model->SetPoolInstanceIsDestroyed(true);
    CreatePool();
  }

 private:
  std::vector<Ref<T>> destroyed;
};

}  // namespace korvane
