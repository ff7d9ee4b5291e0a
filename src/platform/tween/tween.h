#pragma once
// The handle of a tween, and its fluent settings:
//   Tweens::LocalMove(t, {0, 4, 0}, 2).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetId("Slide");
// A tween plays by itself from the moment it is made: its clock starts then, in the clock of
// its update kind, and its first update after any delay runs OnStart and then reads the start
// value. A handle is a generation-checked id, safe to keep after the tween has ended: it then
// reads as inactive and every call on it does nothing.
#include <cstdint>
#include <string_view>

#include "platform/core/object.h"
#include "platform/tween/ease.h"
#include "platform/tween/inline_function.h"

namespace korvane {

class Transform;

// Restart plays each loop from the start; Yoyo plays every other loop backwards; Incremental
// starts each loop where the last one ended (numbers, vectors, colours, Euler angles).
enum class LoopType : unsigned char { Restart, Yoyo, Incremental };
inline constexpr int kInfiniteLoops = -1;

// Normal runs after the routines, Late after LateUpdate, Fixed in each physics step with the
// step length. Independent of the time scale, Normal and Late use unscaled frame time and a
// Fixed step counts as step / time scale (with a time scale of 0 no step runs at all).
enum class UpdateType : unsigned char { Normal, Late, Fixed };

using TweenCallback = InlineFunction<void()>;

class TweenHandle {
 public:
  // Waiting or playing: neither completed nor killed.
  bool IsActive() const;
  // Stops it; with complete it first jumps to its end (the end of the current loop if it loops
  // forever), firing the callbacks on the way. OnKill fires either way. A tween inside a
  // sequence belongs to the sequence and is not killed on its own.
  void Kill(bool complete = false) const;
  int CompletedLoops() const;
  bool operator==(const TweenHandle&) const = default;

  uint32_t index = 0;
  uint32_t generation = 0;  // 0: the null handle
};

namespace tween_detail {
enum class CallbackSlot : unsigned char { Start, Update, StepComplete, Complete, Kill };
void SetEase(const TweenHandle& h, Ease ease);
void SetLoops(const TweenHandle& h, int loops, LoopType type);
void SetDelay(const TweenHandle& h, float seconds);
void SetId(const TweenHandle& h, std::string_view id);
void SetTarget(const TweenHandle& h, ObjectHandle target);
void SetUpdate(const TweenHandle& h, UpdateType type, bool independent);
void SetRelative(const TweenHandle& h, bool relative);
void SetCallback(const TweenHandle& h, CallbackSlot slot, TweenCallback fn);
ObjectHandle TargetOf(const Transform& t);
}  // namespace tween_detail

// The settings that tweens and sequences share; each returns the handle again. Callbacks may
// make and kill tweens, this one included; a callback never runs again from inside itself
// (completing a tween from its own OnUpdate does not call that OnUpdate a second time).
template <typename Self>
class TweenSetup : public TweenHandle {
  using Slot = tween_detail::CallbackSlot;

 public:
  Self SetEase(Ease ease) const { return Do(tween_detail::SetEase, ease); }
  // -1 loops forever. A sequence loops with Restart only.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const { return Do(tween_detail::SetLoops, loops, type); }
  Self SetDelay(float seconds) const { return Do(tween_detail::SetDelay, seconds); }
  // The name by which Tweens::Kill and Tweens::IsTweening find it.
  Self SetId(std::string_view id) const { return Do(tween_detail::SetId, id); }
  // Tied to a target, it stops without touching it once the target is destroyed, and
  // Tweens::KillTarget finds it. The typed helpers set their target themselves.
  Self SetTarget(const Object& target) const { return Do(tween_detail::SetTarget, target.Handle()); }
  Self SetTarget(const Transform& target) const { return Do(tween_detail::SetTarget, tween_detail::TargetOf(target)); }
  Self SetUpdate(UpdateType type, bool independentOfTimeScale = false) const {
    return Do(tween_detail::SetUpdate, type, independentOfTimeScale);
  }
  // The end value is added to the start value read at the first update.
  Self SetRelative(bool relative = true) const { return Do(tween_detail::SetRelative, relative); }
  Self OnStart(TweenCallback fn) const { return Do(tween_detail::SetCallback, Slot::Start, std::move(fn)); }
  Self OnUpdate(TweenCallback fn) const { return Do(tween_detail::SetCallback, Slot::Update, std::move(fn)); }
  Self OnStepComplete(TweenCallback fn) const { return Do(tween_detail::SetCallback, Slot::StepComplete, std::move(fn)); }
  Self OnComplete(TweenCallback fn) const { return Do(tween_detail::SetCallback, Slot::Complete, std::move(fn)); }
  Self OnKill(TweenCallback fn) const { return Do(tween_detail::SetCallback, Slot::Kill, std::move(fn)); }

 private:
  template <typename F, typename... A>
  Self Do(F&& f, A&&... args) const {
    f(*this, std::forward<A>(args)...);
    return static_cast<const Self&>(*this);
  }
};

class Tween : public TweenSetup<Tween> {};

}  // namespace korvane
