#pragma once
// A pool of copies of one template. `size` copies are made at creation; when the pool runs
// dry it makes one more and counts it, so `size` always counts every copy made. The object
// returned last is handed out first.
#include <algorithm>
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
    const int count = size > 0 ? size : 0;
    createdSize = count;
    size = 0;
    destroyed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) DestroyPoolInstance(Grow());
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
      obj = Grow();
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
  bool Warming() const override { return warming(); }
  int CopiesPlanned() const override { return std::max(createdSize, warmSize); }

 protected:
  void Update() override {
    for (int i = 0; i < kWarmCopiesPerFrame && warming(); ++i) DestroyPoolInstance(Grow());
  }
  // After every new copy: a factory makes room for the pool's copies in the containers it files
  // them under, now rather than when a new peak of them is filed there in play.
  virtual void OnPoolGrown() {}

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
  // One more copy, counted, with room for it in the resting list made now rather than when it
  // comes back.
  T* Grow() {
    T* copy = InstantiatePoolInstance();
    ++size;
    if (destroyed.capacity() < static_cast<size_t>(size))
      destroyed.reserve(std::max(static_cast<size_t>(size), 2 * destroyed.capacity()));
    OnPoolGrown();
    return copy;
  }

  std::vector<Ref<T>> destroyed;
  int createdSize = 0;  // `size` as the editor set it, before creation counted the copies again
};

}  // namespace korvane
