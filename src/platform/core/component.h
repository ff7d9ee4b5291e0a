#pragma once
// The base of every game class: the engine calls it at creation (Awake), when enabled and
// disabled, before its first frame (Start), each frame (Update), after the frame's updates
// (LateUpdate), each physics step (FixedUpdate), on contact and trigger entry, and when it
// is destroyed. Each concrete class puts KORVANE_COMPONENT(Name) in its body.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace korvane {

class GameObject;
class Transform;
class Component;
struct Collision;
class Collider;

// An operation that can be invoked by name ("fireBalls"); each class lists its own.
struct NamedMethod {
  std::string_view name;
  void (*call)(Component&);
};

class Component : public Object {
 public:
  Component();
  // Copies field values only: the copy belongs to no object until it is attached.
  Component(const Component& other);
  ~Component() override;
  // Components that exist in the process (for the engine's lists to have room for them all).
  static size_t Existing() { return existing_; }

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Destroy was called; the component still exists until the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual std::string_view TypeName() const = 0;
  // Which of Update, LateUpdate and FixedUpdate the class has (FrameHook bits): the engine
  // visits only those components each frame; kContactHook: it has one of the contact calls,
  // which physics makes only to such components. KORVANE_COMPONENT fills it in.
  enum FrameHook : uint8_t { kUpdateHook = 1, kLateUpdateHook = 2, kFixedUpdateHook = 4, kContactHook = 8 };
  virtual uint8_t FrameHooks() const { return kUpdateHook | kLateUpdateHook | kFixedUpdateHook | kContactHook; }
  virtual std::span<const NamedMethod> Methods() const { return {}; }
  // What the draw walk and the UI's hit test make of a component, said by the classes they look
  // for (a class derived from one is what its base is, as a cast would find it): a cast per
  // class and component, with its type-name compares, was most of a headless frame's hit test.
  enum class DrawRole : uint8_t { None, RectTransform, CanvasGroup, Canvas, CanvasScaler, VerticalLayoutGroup, Image, Text, Sprite, Trail, Particles };
  virtual DrawRole drawRole() const { return DrawRole::None; }

  // Invocation by name in game time. An unknown name logs one warning and does nothing.
  void Invoke(std::string_view method, float delaySeconds);
  void InvokeRepeating(std::string_view method, float delaySeconds, float rateSeconds);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;

  // Runs the routine at once up to its first wait; it then resumes from the frame loop and
  // stops when this component is destroyed or its object is switched off.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Runs on every awake component when the application ends, before the scene is torn down.
  virtual void OnApplicationQuit() {}

 public:
  // Physics delivers these after each step; public so that the physics layer can call them.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}

 private:
  static inline size_t existing_ = 0;
  friend class GameObject;
  friend class Engine;
  void CallEnable();
  void CallDisable();

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
  // The engine's invocations scheduled for this component and not yet over (a copy starts from
  // its original's count, which costs it only the shortcut): at 0 a cancel or a question has
  // nothing to look for in the list.
  uint32_t pendingInvokes_ = 0;
  size_t liveIndex_ = 0;  // place in the engine's list of awake components
  size_t hookIndex_[3] = {};  // places in its lists of Update, LateUpdate and FixedUpdate
};

}  // namespace korvane

// Gives a component class its copy operation and type name.
#define KORVANE_COMPONENT(Type)                                                    \
 public:                                                                           \
  std::unique_ptr<::korvane::Component> Clone() const override {                   \
    return std::make_unique<Type>(*this);                                          \
  }                                                                                \
  std::string_view TypeName() const override { return #Type; }                     \
  uint8_t FrameHooks() const override {                                            \
    using Base = ::korvane::Component;                                             \
    /* &Type::Update names Component's own when neither Type nor a base between  */ \
    /* has one. */                                                                  \
    return (std::is_same_v<decltype(&Type::Update), void (Base::*)()> ? 0 : kUpdateHook) |         \
           (std::is_same_v<decltype(&Type::LateUpdate), void (Base::*)()> ? 0 : kLateUpdateHook) | \
           (std::is_same_v<decltype(&Type::FixedUpdate), void (Base::*)()> ? 0 : kFixedUpdateHook) | \
           (std::is_same_v<decltype(&Type::OnCollisionEnter), void (Base::*)(const ::korvane::Collision&)> &&  \
                    std::is_same_v<decltype(&Type::OnCollisionStay), void (Base::*)(const ::korvane::Collision&)> && \
                    std::is_same_v<decltype(&Type::OnTriggerEnter), void (Base::*)(::korvane::Collider&)>        \
                ? 0                                                                                            \
                : kContactHook);                                                                               \
  }                                                                                \
  static constexpr std::string_view StaticTypeName() { return #Type; }             \
                                                                                   \
 private:

// Lists the operations of a class that can be invoked by name:
//   KORVANE_METHODS(AutoFire, KORVANE_METHOD(AutoFire, fireBalls))
#define KORVANE_METHOD(Type, method) \
  ::korvane::NamedMethod { #method, [](::korvane::Component& c) { static_cast<Type&>(c).method(); } }
#define KORVANE_METHODS(Type, ...)                                             \
 public:                                                                       \
  std::span<const ::korvane::NamedMethod> Methods() const override {           \
    static const ::korvane::NamedMethod kMethods[] = {__VA_ARGS__};            \
    return kMethods;                                                           \
  }                                                                            \
                                                                               \
 private:
