/*
 * Puts the public tween calls on top of the one TweenWorld and keeps no state here. Attach empties
 * the pool and hooks one update pass to each of three frame phases. The kill functions differ only
 * in the test they hand to KillWhere, which looks at active root tweens and counts what it stops.
 */
#include "platform/tween/tweens.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/tween/tween_world.h"

namespace korvane::Tweens {

using tween_detail::Node;
using tween_detail::TweenWorld;

namespace {
// Matches ids by hash first: most tweens have another id or none.
struct IdMatch {
  std::string_view id;
  // Computed from `id`, so it must stay declared after it. The view is not copied and must outlive
  // the search.
  std::size_t hash = std::hash<std::string_view>{}(id);
  bool operator()(uint32_t index, const Node&) const {
    const tween_detail::NodeExtras& x = TweenWorld::Get().Extras(index);
    // The text comparison settles hash collisions.
    return x.idHash == hash && x.id == id;
  }
};
}  // namespace

void Attach(Engine& engine) {
  TweenWorld::Get().Clear();
  engine.AddPhaseHandler(FramePhase::FixedStep, [] { TweenWorld::Get().RunPass(UpdateType::Fixed); });
  engine.AddPhaseHandler(FramePhase::Tweens, [] { TweenWorld::Get().RunPass(UpdateType::Normal); });
  engine.AddPhaseHandler(FramePhase::LateTweens, [] { TweenWorld::Get().RunPass(UpdateType::Late); });
}

void Reserve(size_t tweens, size_t sequences) { TweenWorld::Get().Reserve(tweens, sequences); }
void ReserveSequenceItems(size_t items) { TweenWorld::Get().ReserveSequenceItems(items); }

int Kill(std::string_view id, bool complete) {
  return TweenWorld::Get().KillWhere(IdMatch{id}, complete);
}

namespace {
int KillTargetHandle(ObjectHandle target, bool complete) {
  // A null handle stops nothing, instead of being compared with tweens that have no target.
  if (target.IsNull()) return 0;
  TweenWorld& world = TweenWorld::Get();
  // Counts roots: a sequence holding two tweens of the target is killed whole and adds 1.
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
  IdMatch match{id};
  bool found = false;
  // ForEachActive has no early exit; after the first hit `found ||` merely skips the comparison.
  TweenWorld::Get().ForEachActive([&](uint32_t index, const Node& n) { found = found || match(index, n); });
  return found;
}

int ActiveCount() {
  int count = 0;
  TweenWorld::Get().ForEachActive([&](uint32_t, const Node&) { ++count; });
  return count;
}

}  // namespace korvane::Tweens
