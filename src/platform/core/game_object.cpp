/*
 * Keeps each object's effective active state in step with its own flag and its parent's, and runs
 * component callbacks when that state changes. SetActive changes the own flag, and PropagateActive
 * carries the result down the subtree. Attach puts a component added to an active object through
 * the same awake-then-enable order.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"

namespace korvane {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  GameObject* o = Engine::Current().AdoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  o->activeInHierarchy_ = true;
  return o;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Under an inactive parent only the own flag changes; a root counts as having an active parent.
  PropagateActive(transform_.parent_ ? transform_.parent_->activeInHierarchy_ : true);
}

void GameObject::PropagateActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Index loops: a call may add components or children.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i) {
    Component* c = components_[i].get();
    if (now) {
      if (!c->awoken_) Engine::Current().OnAwake(c);
      // Awake may have switched the object off, so the state is read again.
      if (c->enabled_ && activeInHierarchy_) c->CallEnable();
    } else {
      c->CallDisable();
      Engine::Current().StopRoutines(c);
    }
  }
  // Passes the state as it stands after the callbacks, which may differ from now; children already
  // in that state return at once.
  for (size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->PropagateActive(activeInHierarchy_);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  Engine::Current().MakeRoomForComponents();
  if (!activeInHierarchy_) return;  // Awake waits until the object is first switched on
  Engine::Current().OnAwake(raw);
  if (raw->enabled_ && activeInHierarchy_) raw->CallEnable();
}

}  // namespace korvane

namespace korvane::detail {
ObjectHandle HandleOfTransform(const Transform* t) { return t->gameObject()->Handle(); }
Transform* TransformOf(Object* o) {
  auto* go = dynamic_cast<GameObject*>(o);
  return go ? &go->transform() : nullptr;
}
}  // namespace korvane::detail
