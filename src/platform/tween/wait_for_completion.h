#pragma once
// Lets a routine wait for a tween: co_await WaitForCompletion(fade);
// It resumes at the first routine pass after the tween has completed or been killed (the
// routines run before the tweens in a frame, so that is the frame after it ended).
#include "platform/core/routine.h"
#include "platform/tween/tween.h"

namespace korvane {

inline WaitUntil WaitForCompletion(TweenHandle tween) {
  return WaitUntil{[tween] { return !tween.IsActive(); }};
}

}  // namespace korvane
