#pragma once
// The launch of fire balls, shared by the snake's auto-fire and the standalone BallBlaster: a
// ball from the pool, hidden, under gravity, launched one unit above `from` after a delay that
// grows with its order in the volley. The flight itself is the ball's (snake/fire_ball.cpp).
#include <cstdint>

#include "platform/core/transform.h"

namespace korvane {

class Ball;
class Paddle;

namespace FireBalls {

// Seconds between two balls of a volley leaving: ball `order` leaves order × this after the call.
inline constexpr float kLaunchStaggerSeconds = 0.015f;
// Where a ball leaves, above `from`, and the upward impulse it gets (mass × units per second).
inline constexpr float kLaunchHeight = 1;
inline constexpr float kLaunchImpulse = 90;
// The off-screen test: its period, and how far below the reference view's bottom edge a ball is
// gone, in reference pixels (snake/field_view.h).
inline constexpr float kRemoveTestSeconds = 0.6f;
inline constexpr float kRemoveBelowPixels = -5;
// A launched ball that has moved less than this between two tests has come to rest on top of
// something (a block, a bar): it can hit nothing more, and while the view stands still it would
// never fall below the screen, so it is spent too.
inline constexpr float kSettledUnits = 0.05f;
// A fire ball that hit a block vanishes at once and goes back to its pool this much later, so
// that its trail can fade.
inline constexpr float kReturnAfterHitSeconds = 1.5f;

// Takes ball `order` of a volley from the pool and fires it from `from`. The snake's own volleys
// pass themselves as `owner`: the ball gets the owner's bouncy material and back reference.
Ball* Launch(int32_t order, Transform& from, Paddle* owner);

// Run figures of this process: balls launched (shown), every kind of launcher.
inline long long launched = 0;
void ResetStatics();

}  // namespace FireBalls
}  // namespace korvane
