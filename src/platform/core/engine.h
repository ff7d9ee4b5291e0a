#pragma once
// The frame loop and the scene: it owns every scene object, runs the component calls in a
// fixed order each frame, flushes destruction at one point at the end of the frame and
// loads scenes at the start of the next.
//
// Frame order: scene load → begin-frame handlers (input snapshot) → fixed steps (begin-step
// handlers such as the step's input snapshot, Start of new components, FixedUpdate, fixed-step
// handlers such as physics tweens and the physics step)
// → Start → Update → invocations and routines → tweens → LateUpdate → late tweens →
// render → end-of-frame destruction.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace korvane {

enum class FramePhase { BeginFrame, BeginFixedStep, FixedStep, Tweens, LateTweens, Render, EndFrame, Count };

class Engine {
 public:
  // One engine at a time; creating it makes it current and resets the clocks.
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame that took this much unscaled time.
  void Frame(float unscaledDeltaSeconds);
  // The application is ending: OnApplicationQuit on every awake component, once.
  void Quit();
  bool quitting() const { return quit_; }

  // Handlers run at their phase of every frame, in the order added (BeginFixedStep, FixedStep:
  // each step).
  void AddPhaseHandler(FramePhase phase, std::function<void()> handler);

  // Scenes by name; the load happens at the start of the next frame.
  void RegisterScene(std::string name, std::function<void()> builder);
  void LoadScene(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  int sceneLoadCount() const { return sceneLoads_; }

  // Copies a template tree with its components and field values; references into the tree
  // point at the copy. The copy is a root (or a child of `parent`, keeping local values).
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  template <typename T>
  T* Instantiate(const T& component, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(*component.gameObject(), parent);
    return static_cast<T*>(CounterpartIn(*copy, *component.gameObject(), component));
  }

  // Destruction takes effect at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  // Lookups over the loaded scene (active objects only unless asked).
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (!o || o->destroyPending_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  size_t objectCount() const { return objects_.size(); }
  std::vector<GameObject*> RootObjects() const;
  // The same into a list the caller keeps, so that a walk every frame allocates nothing.
  void RootObjects(std::vector<GameObject*>& out) const;

  // Memory housekeeping the game asks for (see docs/engine.md): the first compacts the
  // engine's lists at the end of the frame, the second also gives back spare capacity and
  // runs the trim handlers (renderer and audio caches).
  void CollectGarbage();
  void UnloadUnusedAssets();
  // Room for this many pending invocations, made now rather than at a new peak in play.
  void ReserveInvocations(size_t count);
  // Room in the per-call and start lists for every component that exists (made by
  // AddComponent and Instantiate).
  void MakeRoomForComponents();
  void AddTrimHandler(std::function<void()> trim);

  // Class-wide values survive scene loads; tests reset them with this.
  static void RegisterStaticReset(std::function<void()> reset);
  static void ResetStatics();

  // Internal, for GameObject and Component.
  GameObject* AdoptObject(std::unique_ptr<GameObject> object);
  void OnAwake(Component* c);
  void QueueStart(Component* c);
  void ScheduleInvoke(Component* c, const NamedMethod* method, float delay, float rate, bool repeating);
  void CancelInvokes(Component* c, std::string_view method, bool all);
  bool HasInvoke(const Component* c, std::string_view method, bool any) const;
  void AddRoutine(Component* c, Routine::Handle h);
  void StopRoutines(const Component* c);

 private:
  struct Invocation {
    ObjectHandle target;
    const NamedMethod* method;
    double due;
    float rate;
    bool repeating;
  };
  struct RoutineEntry {
    ObjectHandle owner;
    Routine::Handle handle;
    int lastFrame;  // the frame it last ran in; it runs at most once a frame
  };

  void RunFixedSteps();
  void RunStarts();
  void RunInvocations();
  void RunRoutines();
  void RunPhase(FramePhase phase);
  void FlushDestroyed();
  void DoSceneLoad();
  void DestroyNow(GameObject* object, bool compact = true);
  void CompactObjects();
  void DestroyComponentNow(Component* c);
  void CompactLive();
  void Unlist(Component* c);
  template <typename Call>
  void RunHook(int hook, Call call);
  GameObject* CloneTree(const GameObject& src, GameObject* parent, CloneContext& ctx, std::string name);
  static Component* CounterpartIn(GameObject& copy, const GameObject& original, const Component& c);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> live_;  // awake components in creation order; null once destroyed
  // The awake components with an Update, a LateUpdate, a FixedUpdate, in the same order.
  std::vector<Component*> hooked_[3];
  size_t liveHoles_ = 0;
  std::vector<Component*> startQueue_;
  std::vector<Component*> startBatch_;
  std::vector<Invocation> invocations_;
  std::vector<RoutineEntry> routines_;
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<GameObject*> doomedScratch_;  // DestroyNow's list, kept for the next one
  std::vector<std::function<void()>> handlers_[static_cast<int>(FramePhase::Count)];
  std::vector<std::pair<std::string, std::function<void()>>> scenes_;
  std::string pendingScene_;
  std::string activeScene_;
  int sceneLoads_ = 0;
  std::vector<std::function<void()>> trimHandlers_;
  bool inFrame_ = false;
  bool quit_ = false;
  bool compactRequested_ = false;
};

// Short forms used by game code.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(original, parent);
}
template <typename T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(component, parent);
}
inline void Destroy(GameObject* o) { Engine::Current().Destroy(o); }
inline void Destroy(Component* c) { Engine::Current().Destroy(c); }

}  // namespace korvane
