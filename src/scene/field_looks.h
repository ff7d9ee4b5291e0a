#pragma once
// How the play field looks: the sky behind it, and the pictures and numbers that the snake's
// balls, its ball-count label, blocks, bars, mixers, pickups and the star carry. Gameplay
// code sets the colours (a block's follows its value, the head is orange); this gives those
// images their sprites and sizes and the numbers their type. Each pool's template and the
// copies already made from it are dressed alike, so later copies match too.
#include "platform/core/math.h"
#include "platform/render/material.h"

namespace korvane {

// A ball pickup's ring; the tutorial draws its example in it too.
inline constexpr Color kPickupColor{0.62f, 1.0f, 0.30f, 1};

class GameObject;
class Image;
struct SnakeObjects;

// Light adds to what lies beneath, so a glow brightens the sky and the blocks instead of
// covering them. One for the process: the objects of every scene share it.
Material* GlowMaterial();
// A soft additive halo (a sprite that fades from its centre) `across` hundredths of a world
// unit wide, centred on `parent`, drawn just after the parent's own picture and before its
// other children (its number).
Image* AddGlow(GameObject& parent, const char* sprite, float across, Color color);

// The sky material that the renderer draws behind the scene, made at its first call with
// these colours and exponent; later calls hand back the same material untouched. One for
// the whole process, as the sky's animation outlives scenes.
Material* SetUpSky(Color top, Color bottom, float exponent);

void DressSnake(const SnakeObjects& snake);
// The level's pools, found through their factories; a factory that is missing is skipped.
void DressLevel();

}  // namespace korvane
