#pragma once
// The shapes of shakes and punches: offsets from the resting value over the progress t of the
// whole tween, exactly zero at t = 0 and t = 1 so that both end where they began. Consecutive
// peaks are joined by smooth (sine in-out) arcs.
#include <cstdint>

#include "platform/core/math.h"

namespace korvane {

// `vibrations` peaks; peak k swings each axis by ±strength (times (n − k + 1) / n when fading
// out), alternating in sign. Randomness, in degrees (0..180), lets each peak's phase stray from
// the strict alternation: 0 swings between ±strength exactly, 90 draws each peak's size in
// [0, strength] keeping the sign alternating, 180 draws sign and size freely. The draws come
// from `seed`, so one shake is one fixed path.
struct ShakeShape {
  Vector3 strength;
  int vibrations = 10;
  float randomnessDegrees = 90;
  bool fadeOut = true;
  uint64_t seed = 0;
};
Vector3 ShakeOffset(const ShakeShape& shape, float t);

// Out to +punch, then `rebounds` swings back and forth shrinking to zero; the first rebound
// reaches −punch × elasticity (0..1).
struct PunchShape {
  Vector3 punch;
  int rebounds = 10;
  float elasticity = 1;
};
Vector3 PunchOffset(const PunchShape& shape, float t);

// The number of vibrations of a shake or punch of this many per second over `duration`.
int VibrationCount(int perSecond, float duration);

}  // namespace korvane
