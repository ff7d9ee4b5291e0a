#include "platform/tween/tweens.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/tween/tween_world.h"

namespace korvane::Tweens {

using tween_detail::Node;
using tween_detail::TweenWorld;

void Attach(Engine& engine) {
  TweenWorld::Get().Clear();
  engine.AddPhaseHandler(FramePhase::FixedStep, [] { TweenWorld::Get().RunPass(UpdateType::Fixed); });
  engine.AddPhaseHandler(FramePhase::Tweens, [] { TweenWorld::Get().RunPass(UpdateType::Normal); });
  engine.AddPhaseHandler(FramePhase::LateTweens, [] { TweenWorld::Get().RunPass(UpdateType::Late); });
}

int Kill(std::string_view id, bool complete) {
  const std::size_t hash = std::hash<std::string_view>{}(id);
  return TweenWorld::Get().KillWhere(
      [&](uint32_t, const Node& n) { return n.idHash == hash && n.id == id; }, complete);
}

namespace {
int KillTargetHandle(ObjectHandle target, bool complete) {
  if (target.IsNull()) return 0;
  TweenWorld& world = TweenWorld::Get();
  return world.KillWhere([&](uint32_t index, const Node&) { return world.Touches(index, target); }, complete);
}
}  // namespace

int KillTarget(const Object& target, bool complete) { return KillTargetHandle(target.Handle(), complete); }

int KillTarget(const Transform& target, bool complete) {
  return KillTargetHandle(tween_detail::TargetOf(target), complete);
}

int KillAll(bool complete) {
  return TweenWorld::Get().KillWhere([](uint32_t, const Node&) { return true; }, complete);
}

bool IsTweening(std::string_view id) {
  const std::size_t hash = std::hash<std::string_view>{}(id);
  bool found = false;
  TweenWorld::Get().ForEachActive([&](uint32_t, const Node& n) {
    found = found || (n.idHash == hash && n.id == id);
  });
  return found;
}

int ActiveCount() {
  int count = 0;
  TweenWorld::Get().ForEachActive([&](uint32_t, const Node&) { ++count; });
  return count;
}

}  // namespace korvane::Tweens
