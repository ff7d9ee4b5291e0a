/*
 * Turns changes of a component's state into OnEnable and OnDisable calls, and hands named
 * invocations and routines to the current engine. enableCalled_ pairs the two callbacks: each runs
 * only when the flag shows that the other side came last. The first enabling also queues Start,
 * which the engine calls later.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace korvane {

Component::Component() { ++existing_; }
// Fields not named here take their in-class defaults, so the copy of a started component is
// neither awake nor started.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) { ++existing_; }
Component::~Component() { --existing_; }

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }

bool Component::isActiveAndEnabled() const { return enableCalled_; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Awake, or in an inactive object, only the flag changes and no callback runs.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
  if (enabled) CallEnable();
  else CallDisable();
}

void Component::CallEnable() {
  if (enableCalled_) return;
  // Set before OnEnable, so that a component that disables itself there gets its OnDisable; the
  // test below then sees the flag cleared and queues no Start.
  enableCalled_ = true;
  OnEnable();
  if (!started_ && !startQueued_ && enableCalled_) Engine::Current().QueueStart(this);
}

void Component::CallDisable() {
  if (!enableCalled_) return;
  enableCalled_ = false;
  OnDisable();
}

namespace {
const NamedMethod* FindMethod(const Component& c, std::string_view name) {
  for (const NamedMethod& m : c.Methods())
    if (m.name == name) return &m;
  Log::Warning("Trying to Invoke method: " + std::string(c.TypeName()) + "." + std::string(name) +
               " couldn't be called.");
  return nullptr;
}
}  // namespace

void Component::Invoke(std::string_view method, float delaySeconds) {
  if (const NamedMethod* m = FindMethod(*this, method))
    Engine::Current().ScheduleInvoke(this, m, delaySeconds, 0, false);
}

void Component::InvokeRepeating(std::string_view method, float delaySeconds, float rateSeconds) {
  if (const NamedMethod* m = FindMethod(*this, method))
    Engine::Current().ScheduleInvoke(this, m, delaySeconds, rateSeconds, true);
}

void Component::CancelInvoke(std::string_view method) { Engine::Current().CancelInvokes(this, method, false); }
void Component::CancelInvoke() { Engine::Current().CancelInvokes(this, {}, true); }
bool Component::IsInvoking(std::string_view method) const { return Engine::Current().HasInvoke(this, method, false); }
bool Component::IsInvoking() const { return Engine::Current().HasInvoke(this, {}, true); }

void Component::StartCoroutine(Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Warning("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
    // The routine was released above, so a path that does not pass it to the engine has to destroy
    // it.
    h.destroy();
    return;
  }
  h.resume();
  if (h.done()) {
    h.destroy();
    return;
  }
  Engine::Current().AddRoutine(this, h);
}

void Component::StopAllCoroutines() { Engine::Current().StopRoutines(this); }

}  // namespace korvane
