#pragma once
// The simulation's settings and its attachment to the frame loop. Bodies and colliders are
// components (rigidbody.h, collider.h); docs/physics.md maps them onto the 2D solver.
#include <cstdint>

#include "platform/core/math.h"

namespace korvane {

class Engine;

namespace Physics {

// The physics step (docs/physics.md says why): the head covers PaddleMoveSpeed × step times the
// finger's travel, 116 / 120 ≈ 0.97, and a 60 Hz frame holds exactly two steps.
inline constexpr float kStepSeconds = 1.0f / 120.0f;

// Runs the simulation in each fixed step of this engine, after the components' FixedUpdate, and
// makes kStepSeconds the engine's fixed step. A world left by an earlier engine is cleared.
// Fixed-step tweens should attach first, so that bodies follow the poses of this step.
void Attach(Engine& engine);

// World units per second squared, read at every step.
inline Vector3 gravity{0, -9.81f, 0};

// Which layers collide (layers 0..31, layer_mask.h). Every pair collides until switched off;
// a change reaches contacts that already exist at the next step. Bad layers log an error.
void SetLayerCollision(int layerA, int layerB, bool collide);
bool LayersCollide(int layerA, int layerB);

// Default gravity and every layer pair colliding. Also registered as a static reset.
void ResetSettings();

}  // namespace Physics

namespace detail {
// The layers each layer collides with, one bit per layer; read by the solver's pair filter.
const uint32_t* LayerCollisionMasks();
// Moves on whenever the matrix changes, so the world knows to filter its pairs again.
uint32_t LayerCollisionVersion();
}  // namespace detail

}  // namespace korvane
