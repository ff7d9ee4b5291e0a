#pragma once
// What the session controller asks of the snake and the level. They build on the session
// (level → snake → session), so the session cannot call them by name: the scene connects
// these links when it builds the scene (scene/session_wiring.cpp). A step whose link is unset
// is skipped, which is how tests run the session alone.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace korvane {

// A block a revive cleared away: where it stood and the value it was placed with.
struct BlockRemains {
  Vector3 position;
  int32_t originalValue = 0;
};

}  // namespace korvane

namespace korvane::SessionLinks {

// The snake fires volleys of `balls` by itself (the menu's demo).
inline void (*startAutoFire)(int32_t balls) = nullptr;
// Firing is held back for so many physics steps (after a slow frame).
inline void (*holdBackFire)(int32_t steps) = nullptr;
// A menu page has paused the movers.
inline bool (*moversPaused)() = nullptr;
// The steering's last finger position, from the pointer as sampled, so that a drag that began
// on the start control steers without a jump.
inline void (*seedSteering)(const PointerSample& pointer) = nullptr;
// The generator places a bonus wherever it may (the tier's lots of invincibility).
inline void (*bonusEverywhere)() = nullptr;
// Blocks switch fire balls to discrete collision while invincible (the tier's switch).
inline void (*setLowCollisionOnInvincible)(bool on) = nullptr;

// The revive. Every shown block goes at once, without its effect, each appended to `removed`
// in scene order.
inline void (*removeShownBlocks)(std::vector<BlockRemains>& removed) = nullptr;
// A block's break effect, where it stood, in the colour of its value.
inline void (*blockBreakEffect)(Vector3 position, int32_t originalValue) = nullptr;
// A new snake two units below where the last one died: with the count it had at its first
// touch of the block that killed it (ifrecord) or with the starting count.
inline void (*reviveSnake)(bool ifrecord) = nullptr;
inline void (*stopAutoFire)() = nullptr;

// The star bonus: every ball of the snake cycles the star's colours (on) or takes its role's
// look back (off); the head climbs at its fastest speed, or its usual one.
inline void (*invincibleLook)(bool on) = nullptr;
inline void (*fastestSpeed)(bool on) = nullptr;

// The menu pages. While one is shown the movers stand still and the generator recycles
// nothing (the shop's cells are blocks too).
inline void (*setMoversPaused)(bool paused) = nullptr;
inline void (*holdRecycling)(bool hold) = nullptr;

// The shop, which builds on the whole game: the wallet shown on its page, and whether the
// money now pays for the next locked skin (the menu's badge).
inline void (*updateShopWallet)() = nullptr;
inline bool (*newItemPurchasable)() = nullptr;
// Whether the game-over screen announces a skin: affordable and not announced before.
inline bool (*newItemPurchasableNotNotifiedYet)() = nullptr;

}  // namespace korvane::SessionLinks
