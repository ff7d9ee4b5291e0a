/*
 * Drives the game frame by frame: it loads a waiting scene, advances the clock, then runs fixed
 * steps, starts, updates, invocations, routines, late updates and rendering, and at the end
 * carries out the queued destructions. Components and objects store their own index in the
 * engine's lists, so removal leaves an empty slot and a later compaction renumbers the rest.
 * Invocations, routines and queued destructions hold handles instead of pointers, and a target
 * that is gone is found out when its handle is resolved. Game code called from these loops may add
 * or remove entries, which is why the walks go by index and tolerate empty slots.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/time_state.h"

namespace korvane {
namespace {
Engine* gCurrent = nullptr;

// Built on first use, so a reset can be registered during static initialisation, before any engine
// exists. The list belongs to the process and outlives each engine.
std::vector<std::function<void()>>& StaticResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

// Walks a subtree, parents before children.
template <typename F>
void ForSubtree(GameObject* root, F&& f) {
  f(root);
  const auto& kids = root->transform().children();
  for (size_t i = 0; i < kids.size(); ++i) ForSubtree(kids[i], f);
}
}  // namespace

Engine::Engine() {
  if (gCurrent) {
    std::fprintf(stderr, "error: a second engine was created while one is running\n");
    std::abort();
  }
  gCurrent = this;
  Time::Reset();
  live_.reserve(1024);
  for (auto& list : hooked_) list.reserve(1024);
  invocations_.reserve(64);
  routines_.reserve(64);
  destroyQueue_.reserve(256);
}

Engine::~Engine() {
  // Routines go before the scene, since their frames may hold references to components that are
  // about to be freed.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // Tear the scene down as a scene unload would, so OnDisable/OnDestroy run.
  for (GameObject* root : RootObjects()) DestroyNow(root, false);
  objects_.clear();
  // Cleared last, because OnDisable and OnDestroy may call Engine::Current(), which aborts when no
  // engine is set.
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  if (!gCurrent) {
    std::fprintf(stderr, "error: no engine is running\n");
    std::abort();
  }
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

void Engine::AddPhaseHandler(FramePhase phase, std::function<void()> handler) {
  handlers_[static_cast<int>(phase)].push_back(std::move(handler));
}

void Engine::RunPhase(FramePhase phase) {
  auto& list = handlers_[static_cast<int>(phase)];
  for (size_t i = 0; i < list.size(); ++i) list[i]();
}

void Engine::Frame(float unscaledDeltaSeconds) {
  inFrame_ = true;
  // The load happens here, before any walk over components has begun, because it frees the objects
  // of the old scene.
  if (!pendingScene_.empty()) DoSceneLoad();

  auto& clock = detail::Clock();
  float dt = unscaledDeltaSeconds < 0 ? 0 : unscaledDeltaSeconds;
  clock.unscaledDeltaTime = dt;
  clock.unscaledTime += dt;
  // The cap and the scale touch game time only. With dt 0.5, a maximum of 0.1 and a scale of 2,
  // deltaTime is 0.2 while unscaledTime advances by 0.5.
  clock.deltaTime = std::min(dt, clock.maximumDeltaTime) * clock.timeScale;
  clock.time += clock.deltaTime;
  ++clock.frameCount;

  RunPhase(FramePhase::BeginFrame);
  RunFixedSteps();
  RunStarts();
  RunHook(0, [](Component& c) { c.Update(); });
  RunInvocations();
  RunRoutines();
  RunPhase(FramePhase::Tweens);
  RunHook(1, [](Component& c) { c.LateUpdate(); });
  RunPhase(FramePhase::LateTweens);
  RunPhase(FramePhase::Render);
  // Comes after the updates and the rendering, so an object passed to Destroy during the frame can
  // still be reached until this point.
  FlushDestroyed();
  RunPhase(FramePhase::EndFrame);
  // Holes are closed on request or once they are a quarter of the list.
  if (liveHoles_ > 0 && (compactRequested_ || liveHoles_ * 4 > live_.size())) CompactLive();
  compactRequested_ = false;
  inFrame_ = false;
}

void Engine::Quit() {
  if (quit_) return;
  // Set before the calls, so that Quit called from OnApplicationQuit returns at once.
  quit_ = true;
  for (size_t i = 0; i < live_.size(); ++i)
    if (Component* c = live_[i]) c->OnApplicationQuit();
}

// Catches fixed time up with game time. From 0 with steps of 0.02 and time at 0.05, it runs the
// steps for 0.02 and 0.04 and leaves the last 0.01 to the next frame. One frame may therefore run
// no step or several.
void Engine::RunFixedSteps() {
  auto& clock = detail::Clock();
  // A tiny tolerance keeps float sums such as 3 × 0.02 from dropping a step.
  while (clock.fixedTime + clock.fixedDeltaTime <= clock.time + 1e-7) {
    clock.fixedTime += clock.fixedDeltaTime;
    clock.inFixedTimeStep = true;
    RunPhase(FramePhase::BeginFixedStep);
    // Repeated in each step, so that a component woken by the previous step gets its Start before
    // its first FixedUpdate; RunHook skips those not yet started.
    RunStarts();
    RunHook(2, [](Component& c) { c.FixedUpdate(); });
    RunPhase(FramePhase::FixedStep);
    clock.inFixedTimeStep = false;
  }
}

void Engine::QueueStart(Component* c) {
  // Keeps a component from being queued twice when it is disabled and enabled again before its
  // Start, and tells the destruction code whether the queue must be searched.
  c->startQueued_ = true;
  startQueue_.push_back(c);
}

void Engine::RunStarts() {
  while (!startQueue_.empty()) {
    // Start may wake further components. They join the emptied queue, not the batch being walked,
    // and the outer loop starts them in the same call.
    startBatch_.swap(startQueue_);
    for (Component* c : startBatch_) {
      // Cleared even when Start is skipped below, so that a component disabled in the meantime is
      // queued again the next time it is enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->enableCalled_ || c->destroyPending_) continue;
      c->started_ = true;
      c->Start();
    }
    startBatch_.clear();
  }
}

// Components that awake during the walk wait for the next one.
template <typename Call>
void Engine::RunHook(int hook, Call call) {
  std::vector<Component*>& list = hooked_[hook];
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    // Read by index each time, since a call may append to the list and move its storage. Null
    // marks a destroyed component.
    Component* c = list[i];
    if (c && c->started_ && c->enableCalled_ && !c->destroyPending_) call(*c);
  }
}

void Engine::MakeRoomForComponents() {
  // Every component may wake in play (a pool's copy first taken at a new peak): the lists get
  // their room when components are made, in a load or a pool's warm-up, not when they wake.
  // A third more covers the holes destroyed ones leave until the list is closed up.
  const size_t existing = Component::Existing();
  // With 900 components the room is 900 + 300 + 64 = 1264. A list with capacity 1024 then grows to
  // 2048, as doubling wins over the smaller figure and keeps regrowth rare.
  const size_t room = existing + existing / 3 + 64;
  for (std::vector<Component*>* list : {&live_, &hooked_[0], &hooked_[1], &hooked_[2], &startQueue_, &startBatch_})
    if (list->capacity() < room) list->reserve(std::max(room, 2 * list->capacity()));
}

void Engine::OnAwake(Component* c) {
  c->awoken_ = true;
  c->liveIndex_ = live_.size();
  live_.push_back(c);
  const uint8_t hooks = c->FrameHooks();
  // Index h stands for hook bit 1 << h: 0 is Update, 1 LateUpdate and 2 FixedUpdate, the numbers
  // that Frame and RunFixedSteps pass to RunHook. The contact bit has no list here.
  for (int h = 0; h < 3; ++h) {
    if (!(hooks & (1 << h))) continue;
    c->hookIndex_[h] = hooked_[h].size();
    hooked_[h].push_back(c);
  }
  // Called last, when the component's stored indexes are already valid, because Awake can run any
  // game code.
  c->Awake();
}

// Empties the slots instead of erasing them, so that walks in progress and the indexes of other
// components stay right. The component must have gone through OnAwake, which set its indexes;
// callers check awoken_ first.
void Engine::Unlist(Component* c) {
  live_[c->liveIndex_] = nullptr;
  const uint8_t hooks = c->FrameHooks();
  for (int h = 0; h < 3; ++h)
    if (hooks & (1 << h)) hooked_[h][c->hookIndex_[h]] = nullptr;
  ++liveHoles_;
}

// Closes the gaps in place and keeps the order: [A, null, B] becomes [A, B] and B's index drops
// from 2 to 1. Entries move, so it must not run during a walk over these lists; Frame calls it
// after its last phase.
void Engine::CompactLive() {
  size_t w = 0;
  for (Component* c : live_) {
    if (!c) continue;
    c->liveIndex_ = w;
    live_[w++] = c;
  }
  live_.resize(w);
  for (int h = 0; h < 3; ++h) {
    std::vector<Component*>& list = hooked_[h];
    size_t k = 0;
    for (Component* c : list) {
      if (!c) continue;
      c->hookIndex_[h] = k;
      list[k++] = c;
    }
    list.resize(k);
  }
  liveHoles_ = 0;
}

// ---- invocations ----

void Engine::ReserveInvocations(size_t count) {
  if (invocations_.capacity() < count) invocations_.reserve(count);
}

void Engine::ScheduleInvoke(Component* c, const NamedMethod* method, float delay, float rate, bool repeating) {
  // A negative delay counts as 0. The due time is in game time, so a timeScale of 0 holds
  // invocations back.
  invocations_.push_back({c->Handle(), method, Time::timeAsDouble() + std::max(0.0f, delay), rate, repeating});
  ++c->pendingInvokes_;
}

void Engine::CancelInvokes(Component* c, std::string_view method, bool all) {
  // The shortcut is right only while the count matches the live entries, so each place that blanks
  // an entry of an existing component also lowers it.
  if (c->pendingInvokes_ == 0) return;
  for (auto& inv : invocations_)
    if (inv.target == c->Handle() && (all || inv.method->name == method)) {
      // Blanked, not erased, because the cancel may come from a method that RunInvocations is
      // calling; that function erases blank entries after its walk.
      inv.target = {};
      --c->pendingInvokes_;
    }
}

bool Engine::HasInvoke(const Component* c, std::string_view method, bool any) const {
  if (c->pendingInvokes_ == 0) return false;
  for (const auto& inv : invocations_)
    if (inv.target == c->Handle() && (any || inv.method->name == method)) return true;
  return false;
}

void Engine::RunInvocations() {
  const double now = Time::timeAsDouble();
  // The length is taken once, so an invocation scheduled by one of these calls waits for the next
  // frame, even with a delay of 0.
  for (size_t i = 0, n = invocations_.size(); i < n; ++i) {
    // Re-read the entry after each call: a call may schedule more and move the array.
    while (!invocations_[i].target.IsNull() && invocations_[i].due <= now) {
      auto* c = static_cast<Component*>(Object::Resolve(invocations_[i].target));
      // A component waiting for destruction still resolves, so its count is kept in step; one
      // already freed has no count left to lower.
      if (!c || c->destroyPending_) {
        if (c) --c->pendingInvokes_;
        invocations_[i].target = {};
        break;
      }
      const NamedMethod* m = invocations_[i].method;
      if (invocations_[i].repeating) {
        // A rate of 0 or less repeats once a frame.
        float rate = invocations_[i].rate;
        // The next time builds on the last due time, not on now, so calls missed in a long frame
        // are made up: due 1.0, rate 0.1 and now 1.25 give three calls and leave 1.3. For other
        // rates, the 1e-9 puts the entry past now; without it this loop would not end.
        invocations_[i].due = rate > 0 ? invocations_[i].due + rate : now + 1e-9;
      } else {
        // Blanked before the call, so that inside the method IsInvoking no longer counts this
        // invocation and the method can schedule itself afresh.
        invocations_[i].target = {};
        --c->pendingInvokes_;
      }
      m->call(*c);
    }
  }
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.target.IsNull(); });
}

// ---- routines ----

void Engine::AddRoutine(Component* c, Routine::Handle h) { routines_.push_back({c->Handle(), h, Time::frameCount()}); }

// Leaves emptied entries in place, since RunRoutines may be walking the list by index; it erases
// them at its end.
void Engine::StopRoutines(const Component* c) {
  for (auto& r : routines_) {
    if (r.handle && r.owner == c->Handle()) {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void Engine::RunRoutines() {
  using Wait = Routine::promise_type::Wait;
  const auto& clock = detail::Clock();
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    Routine::Handle h = routines_[i].handle;
    if (!h) continue;
    auto* c = static_cast<Component*>(Object::Resolve(routines_[i].owner));
    // Switching the object off ends its routines for good; they do not resume when it is switched
    // on again. Disabling just the component does not stop them, as enabled_ is not looked at.
    if (!c || c->destroyPending_ || !c->gameObject()->activeInHierarchy()) {
      h.destroy();
      routines_[i].handle = {};
      continue;
    }
    if (routines_[i].lastFrame == clock.frameCount) continue;  // started or resumed this frame
    auto& p = h.promise();
    bool ready = false;
    switch (p.wait) {
      case Wait::Frame: ready = true; break;
      // The small tolerance keeps rounding in the summed time from delaying a wait by a frame.
      // Seconds follows scaled game time, SecondsRealtime the unscaled clock.
      case Wait::Seconds: ready = clock.time >= p.until - 1e-9; break;
      case Wait::SecondsRealtime: ready = clock.unscaledTime >= p.until - 1e-9; break;
      // Asked once a frame until it holds. A wait without a condition is never ready and lasts
      // until the routine is stopped.
      case Wait::Until: ready = p.condition && p.condition(); break;
    }
    if (!ready) continue;
    routines_[i].lastFrame = clock.frameCount;
    h.resume();
    // The routine may have stopped itself (or its owner) while running.
    if (routines_[i].handle && h.done()) {
      h.destroy();
      routines_[i].handle = {};
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// ---- objects ----

GameObject* Engine::AdoptObject(std::unique_ptr<GameObject> object) {
  // DestroyNow frees the object through this index, so whatever moves entries of objects_ has to
  // renumber them, as CompactObjects does.
  object->ownerIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  // The whole subtree is marked at once, so lookups and update walks skip it from now on, but only
  // its root is queued: DestroyNow takes the children along.
  ForSubtree(object, [](GameObject* o) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) c->destroyPending_ = true;
  });
  destroyQueue_.push_back(object->Handle());
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  destroyQueue_.push_back(component->Handle());
}

void Engine::FlushDestroyed() {
  // OnDestroy may destroy more; the queue is drained until empty. The object list is closed up
  // once at the end, not after every object.
  bool objectsGone = false;
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    Object* o = Object::Resolve(destroyQueue_[i]);
    // The target may have gone with an earlier entry, for example a component queued before the
    // object that holds it was destroyed.
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
      DestroyNow(go, false);
      objectsGone = true;
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      DestroyComponentNow(c);
    }
  }
  destroyQueue_.clear();
  if (objectsGone) CompactObjects();
}

void Engine::DestroyComponentNow(Component* c) {
  c->destroyPending_ = true;
  c->CallDisable();
  if (c->awoken_) c->OnDestroy();
  StopRoutines(c);
  // Has to come before the erase below, which frees the component whose stored indexes Unlist
  // reads.
  if (c->awoken_) Unlist(c);
  if (c->startQueued_) std::erase(startQueue_, c);
  GameObject* go = c->gameObject();
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
  go->Forget(c);
}

// Destroys a subtree in passes: OnDisable for all its components, then OnDestroy for all, and only
// then are the objects freed, so callbacks can still reach other members of the subtree. With
// compact false, empty slots stay in objects_ and the caller closes them once after its last
// destruction.
void Engine::DestroyNow(GameObject* root, bool compact) {
  root->transform().SetParent(nullptr, false);
  // The list of the last destruction is reused; one that runs inside another takes a new one.
  std::vector<GameObject*> doomed = std::move(doomedScratch_);
  doomed.clear();
  ForSubtree(root, [&](GameObject* o) {
    o->destroyPending_ = true;
    doomed.push_back(o);
  });
  for (GameObject* o : doomed)
    for (auto& c : o->components_) {
      c->destroyPending_ = true;
      c->CallDisable();
    }
  for (GameObject* o : doomed)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_) {
        c->OnDestroy();
        Unlist(c);
        // Records that OnDestroy and Unlist are done, so that a nested destruction reaching this
        // component does not repeat them.
        c->awoken_ = false;
      }
      StopRoutines(c);
      if (c->startQueued_) std::erase(startQueue_, c);
    }
  // Emptying the slot leaves the other objects' indexes valid until the list is compacted.
  for (GameObject* o : doomed) objects_[o->ownerIndex_].reset();
  doomed.clear();
  doomedScratch_ = std::move(doomed);
  if (compact) CompactObjects();
}

void Engine::CompactObjects() {
  size_t w = 0;
  for (size_t r = 0; r < objects_.size(); ++r) {
    if (!objects_[r]) continue;
    objects_[r]->ownerIndex_ = w;
    if (w != r) objects_[w] = std::move(objects_[r]);
    ++w;
  }
  objects_.resize(w);
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> roots;
  RootObjects(roots);
  return roots;
}

// Fills the caller's vector, so one that is kept between calls reuses its capacity.
void Engine::RootObjects(std::vector<GameObject*>& out) const {
  out.clear();
  // Skips slots emptied by a destruction whose compaction is still to come.
  for (const auto& o : objects_)
    if (o && !o->transform().parent()) out.push_back(o.get());
}

// A linear search that returns the first match in list order, which is order of creation, since
// compaction preserves it. Inactive objects and those waiting for destruction are not found.
GameObject* Engine::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->destroyPending_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o && !o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

// ---- copies of templates ----

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
  CloneContext ctx;
  GameObject* copy = CloneTree(original, nullptr, ctx, original.name() + "(Clone)");
  // References between parts of the original can be redirected only once every part has a copy,
  // and this must happen before PropagateActive lets Awake see them.
  ctx.Remap();
  if (parent) {
    copy->transform_.parent_ = parent->gameObject();
    copy->transform_.Changed();
    parent->children_.push_back(copy);
  }
  // Has to precede PropagateActive, which can wake the new components and so fill the lists.
  MakeRoomForComponents();
  copy->PropagateActive(parent ? parent->gameObject()->activeInHierarchy_ : true);
  return copy;
}

GameObject* Engine::CloneTree(const GameObject& src, GameObject* parent, CloneContext& ctx, std::string name) {
  GameObject* dst = AdoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  // activeInHierarchy stays false until the whole copy is in place; then Awake runs.
  dst->activeSelf_ = src.activeSelf_;
  dst->tag_ = src.tag_;
  dst->layer_ = src.layer_;
  dst->transform_.localPosition_ = src.transform_.localPosition_;
  dst->transform_.localRotation_ = src.transform_.localRotation_;
  dst->transform_.localScale_ = src.transform_.localScale_;
  dst->transform_.Changed();
  if (parent) {
    dst->transform_.parent_ = parent;
    parent->transform_.children_.push_back(dst);
  }
  // Notes each original with its copy, objects here and components below, as the pairs that Remap
  // works from after the whole tree is built.
  ctx.Map(src.Handle(), dst->Handle());
  for (const auto& c : src.components_) {
    auto clone = c->Clone();
    ctx.Map(c->Handle(), clone->Handle());
    clone->gameObject_ = dst;
    dst->components_.push_back(std::move(clone));
  }
  // Children keep their names; only the root of the copy gets "(Clone)".
  for (GameObject* child : src.transform_.children_) CloneTree(*child, dst, ctx, child->name_);
  return dst;
}

// Matches by position, which works because CloneTree copies components in order. Both objects must
// still have the components they had at the copying. It looks at this one object, not its
// children, and returns null when c is not on the original.
Component* Engine::CounterpartIn(GameObject& copy, const GameObject& original, const Component& c) {
  for (size_t i = 0; i < original.components_.size(); ++i)
    if (original.components_[i].get() == &c) return copy.components_[i].get();
  return nullptr;
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, std::function<void()> builder) {
  for (auto& s : scenes_)
    if (s.first == name) {
      s.second = std::move(builder);
      return;
    }
  scenes_.emplace_back(std::move(name), std::move(builder));
}

// Only notes the name; the load comes at the start of the next frame. A later call in the same
// frame wins, and an empty name cancels the request.
void Engine::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

void Engine::DoSceneLoad() {
  std::string name = std::move(pendingScene_);
  // Cleared before any callback or builder runs, so a LoadScene made by one of them is kept for
  // the following frame.
  pendingScene_.clear();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
  // Checked before anything is destroyed, so an unknown name leaves the present scene running.
  if (it == scenes_.end()) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return;
  }
  // One compaction for the whole scene, not one per root.
  for (GameObject* root : RootObjects())
    if (!root->dontDestroyOnLoad_) DestroyNow(root, false);
  CompactObjects();
  // Set before the builder runs, so that code it calls already sees the new scene's name and load
  // count.
  activeScene_ = name;
  ++sceneLoads_;
  it->second();
}

// ---- housekeeping ----

void Engine::CollectGarbage() {
  // There is no collector; the request makes the end of this frame close every hole left
  // by destroyed components, keeping each buffer's capacity so steady play allocates nothing.
  compactRequested_ = true;
}

void Engine::UnloadUnusedAssets() {
  CollectGarbage();
  // The engine's own lists keep their capacity: a burst's peak (a volley's invocations, a
  // revive's destructions) comes again in the next scene, and steady play allocates nothing.
  for (auto& trim : trimHandlers_) trim();
}

void Engine::AddTrimHandler(std::function<void()> trim) { trimHandlers_.push_back(std::move(trim)); }

void Engine::RegisterStaticReset(std::function<void()> reset) { StaticResets().push_back(std::move(reset)); }

void Engine::ResetStatics() {
  for (auto& r : StaticResets()) r();
}

}  // namespace korvane
