#pragma once
// A small scene for the physics tests: an engine with the simulation attached, no gravity unless
// a test asks, and helpers that make balls, blocks and a component that records contact calls.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace korvane::testing {

enum class CallKind { Enter, Stay, Trigger };

// Keeps every contact call it gets; `react` runs after each one, to act inside the delivery.
class Recorder final : public Component {
  KORVANE_COMPONENT(Recorder)

 public:
  struct Call {
    CallKind kind;
    std::string other;
    Vector3 normal;
    Vector3 point;
    float separation = 0;
    int points = 0;
    double fixedTime = 0;
    Rigidbody* otherBody = nullptr;
    GameObject* otherObject = nullptr;
  };
  std::vector<Call> calls;
  std::function<void(CallKind)> react;

  int Count(CallKind kind) const {
    int n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
  }
  void OnCollisionEnter(const Collision& c) override { Record(CallKind::Enter, c); }
  void OnCollisionStay(const Collision& c) override { Record(CallKind::Stay, c); }
  void OnTriggerEnter(Collider& other) override {
    calls.push_back({CallKind::Trigger, other.gameObject()->name(), {}, {}, 0, 0, Time::fixedTimeAsDouble(), nullptr,
                     other.gameObject()});
    if (react) react(CallKind::Trigger);
  }

 private:
  void Record(CallKind kind, const Collision& c) {
    const ContactPoint& p = c.GetContact(0);
    calls.push_back({kind, c.gameObject->name(), p.normal, p.point, p.separation, c.contactCount,
                     Time::fixedTimeAsDouble(), c.rigidbody, c.gameObject});
    if (react) react(kind);
  }
};

// Sets its body's velocity at every step, as the game's steering does.
class Pusher final : public Component {
  KORVANE_COMPONENT(Pusher)

 public:
  Vector3 velocity;

 protected:
  void FixedUpdate() override { gameObject()->GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

struct PhysicsScene {
  Engine engine;

  PhysicsScene() {
    Physics::Attach(engine);
    Physics::gravity = {0, 0, 0};
  }
  ~PhysicsScene() { Physics::ResetSettings(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // A dynamic ball without gravity; with a velocity it is pushed at that speed every step.
  GameObject* Ball(const std::string& name, Vector3 at, Vector3 velocity = {}, float radius = 0.25f) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    go->AddComponent<Recorder>();
    if (!(velocity == Vector3{})) go->AddComponent<Pusher>()->velocity = velocity;
    return go;
  }
  // A static box (no Rigidbody).
  GameObject* Block(const std::string& name, Vector3 at, Vector3 size = {2, 1, 0}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->AddComponent<BoxCollider>()->SetSize(size);
    go->AddComponent<Recorder>();
    return go;
  }
  static Recorder& Calls(GameObject* go) { return *go->GetComponent<Recorder>(); }
};

}  // namespace korvane::testing
