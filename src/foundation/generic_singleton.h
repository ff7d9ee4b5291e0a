#pragma once
// A reusable singleton base that finds or creates its instance on demand and files every
// instance under "PersistantSingletons" (kept across scene loads) or
// "NonPersistantSingletons" (lost with the scene). The persistent copy that a reloaded scene
// brings along finds the class already spawned and deletes itself.
#include "foundation/dont_destroy_on_load.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {

template <typename T>
class GenericSingleton : public Component {
 public:
  static T* Instance() {
    RegisterReset();
    if (_instance.IsMissing()) _instance = Engine::Current().FindObjectOfType<T>();
    if (_instance.IsMissing()) {
      GameObject* o = GameObject::Create(std::string(T::StaticTypeName()));
      _instance = o->template AddComponent<T>();  // its creation step runs here
      isSpawnedAlready = true;
    }
    return _instance.Get();
  }
  static void SetInstance(T* value) { _instance = value; }
  static bool IsDestroyed() { return _instance.IsMissing(); }
  static bool HasInstance() { return !IsDestroyed(); }

  static GameObject* PersistantContainer() {
    if (_persistantContainer.IsMissing()) {
      GameObject* found = Engine::Current().Find("PersistantSingletons");
      if (!found) {
        found = GameObject::Create("PersistantSingletons");
        found->AddComponent<DontDestroyOnLoad>();
      }
      _persistantContainer = found;
    }
    return _persistantContainer.Get();
  }
  static void SetPersistantContainer(GameObject* o) { _persistantContainer = o; }

  static GameObject* NonPersistantContainer() {
    if (_nonPersistantContainer.IsMissing()) {
      GameObject* found = Engine::Current().Find("NonPersistantSingletons");
      if (!found) found = GameObject::Create("NonPersistantSingletons");
      _nonPersistantContainer = found;
    }
    return _nonPersistantContainer.Get();
  }
  static void SetNonPersistantContainer(GameObject* o) { _nonPersistantContainer = o; }

  // Class-wide state back to a fresh process, for tests.
  static void ResetStatics() {
    _instance.Reset();
    isSpawnedAlready = false;
    _persistantContainer.Reset();
    _nonPersistantContainer.Reset();
  }

  virtual bool IsPersistant() const { return false; }

 protected:
  // The creation step; a subclass that overrides it calls it first. It never writes the
  // instance: only Instance() does.
  void Awake() override {
    RegisterReset();
    if (!IsPersistant()) {
      transform().SetParent(&NonPersistantContainer()->transform(), true);
      return;
    }
    if (isSpawnedAlready) {
      Log::Info("Deleting duplicate " + name());
      Destroy(gameObject());
    }
    transform().SetParent(&PersistantContainer()->transform(), true);
    isSpawnedAlready = true;
  }
  void OnApplicationQuit() override { _instance.Reset(); }

  // True for the copy that a reload brought along and that is deleting itself.
  bool IsDuplicate() const { return gameObject()->destroyPending(); }

  static inline Ref<T> _instance;
  static inline bool isSpawnedAlready = false;

 private:
  static void RegisterReset() {
    static bool registered = false;
    if (!registered) {
      registered = true;
      Engine::RegisterStaticReset(&GenericSingleton::ResetStatics);
    }
  }
  static inline Ref<GameObject> _persistantContainer;
  static inline Ref<GameObject> _nonPersistantContainer;
};

}  // namespace korvane
