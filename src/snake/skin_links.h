#pragma once
// The skin in use dresses the balls and spaces the snake, but the shop that owns the skins
// builds on the snake: it connects these when the scene is built. Unset, or with no skin
// selected, the balls keep the plain look (an orange head, white body balls).
namespace korvane {
class Ball;
class Paddle;
}  // namespace korvane

namespace korvane::SkinLinks {

// Gives the ball the look of its role in the skin in use.
inline void (*applySkin)(Ball& ball) = nullptr;
// Copies the skin's fixed spacings into the snake when it launches.
inline void (*setUpPaddle)(Paddle& paddle) = nullptr;

}  // namespace korvane::SkinLinks
