#pragma once
// The tween library's frame hook and its lookups by id and by target.
//
// Tweens belong to no scene: they live through scene loads and end only when they complete,
// are killed, or their target is destroyed (then without touching it). A tween without a
// target (a sequence of waits and callbacks) lives until it completes or is killed. Ids and
// targets are looked up on tweens and sequences the frame loop plays, not on the tweens
// inside a sequence (KillTarget excepted: it stops a sequence holding a tween of the target).
#include <string_view>

#include "platform/tween/tween.h"

namespace korvane {

class Engine;

namespace Tweens {

// Runs the tween passes in the engine's frame (after the routines, after LateUpdate, and in
// each physics step), and first frees every tween left from an earlier engine.
void Attach(Engine& engine);

// Each returns how many tweens it stopped; see TweenHandle::Kill for `complete`.
int Kill(std::string_view id, bool complete = false);
int KillTarget(const Object& target, bool complete = false);
int KillTarget(const Transform& target, bool complete = false);
int KillAll(bool complete = false);

// Room made now for this many tweens (sequences included) and sequences at once, so that a
// later peak of that size allocates nothing; room is never given back.
void Reserve(size_t tweens, size_t sequences);
// Room now for one sequence of this many items (callbacks, intervals and tweens appended): a
// sequence that outgrows its list trades it for the larger spare instead of growing it.
void ReserveSequenceItems(size_t items);

// Whether a tween with this id is waiting or playing.
bool IsTweening(std::string_view id);
// Tweens waiting or playing, sequences counted once.
int ActiveCount();

}  // namespace Tweens
}  // namespace korvane
