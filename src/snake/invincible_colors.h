#pragma once
// The rainbow of the star's invincibility, on the snake's balls and on the star itself.
#include "platform/core/math.h"
#include "platform/tween/sequence.h"
#include "platform/ui/image.h"

namespace korvane::InvincibleColors {

inline constexpr Color kColors[7] = {
    {1, 0.5176471f, 0}, {1, 0, 0},          {1, 0, 0.3529412f}, {0, 0, 1},
    {0, 0.7529412f, 1}, {0, 1, 0.047058824f}, {1, 0.972549f, 0},
};

// Seconds of one step's colour change: 0.02 s, 0.04 s under the device tier's low-definition
// setting (read from the session controller), where colours also change at once.
float StepSeconds(bool lowDef);
bool LowDefNow();

// An endless cycle through the colours on the image, starting at entry i. It plays from the
// next tween pass, so the caller can still give it an id. Each step is a d-second colour
// tween (out-quad) or, under the low-definition setting, an instant change, then a 2d pause.
// As every looping sequence replays its tweens from the start values of its first loop,
// each loop's first step rises from black again.
Sequence Cycle(Image& image, int i);

// What that cycle shows `elapsed` seconds after its first tween pass, computed: the balls'
// cycles run on one clock instead of a sequence each (InvincibleCycles).
Color At(double elapsed, int i, bool lowDef);

}  // namespace korvane::InvincibleColors
