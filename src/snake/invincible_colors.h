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

// An endless cycle through the colours on the image, starting at entry i. It plays from the
// next tween pass, so the caller can still give it an id. Steps last 0.02 s, 0.04 s under the
// device tier's low-definition setting, where colours also change at once.
Sequence Cycle(Image& image, int i);

}  // namespace korvane::InvincibleColors
