#pragma once
// A timeline of tweens, waits and callbacks that plays as one tween:
//   Tweens::Sequence().AppendInterval(0.2f).AppendCallback([] { Fire(); }).Append(fade).Join(move);
// It is built before its first update and plays like any tween (delay, loops with Restart,
// id, target, callbacks; it has no ease of its own). A tween added to it must be new (not yet updated, in no other
// sequence, with finite loops); its delay shifts it on the timeline. The sequence owns it
// from then on: it starts when the timeline reaches it, reading its start value then, and a
// looping sequence replays every tween from the start value read in the first loop. A tween
// whose target is gone is skipped and the rest plays on. Tweens::KillTarget of any target of
// a tween inside stops the whole sequence.
#include "platform/tween/tween.h"

namespace korvane {

class Sequence : public TweenSetup<Sequence> {
 public:
  // At the end of the timeline.
  Sequence Append(TweenHandle tween) const;
  // At the start of the tween or wait added last, so that the two play together.
  Sequence Join(TweenHandle tween) const;
  Sequence Insert(float atSeconds, TweenHandle tween) const;
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCallback(TweenCallback fn) const;
  Sequence InsertCallback(float atSeconds, TweenCallback fn) const;
  // One loop, in seconds; 0 once the sequence has ended.
  float Duration() const;
};

namespace Tweens {
// A new, empty sequence; it plays from its first update, like every tween.
korvane::Sequence Sequence();
}  // namespace Tweens

}  // namespace korvane
