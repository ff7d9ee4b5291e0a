/*
 * Holds the layer matrix and ties the physics world to an engine's fixed step. Attach installs a
 * handler that owns an Attachment; when the engine drops the handler, the attached flag clears and
 * another engine can attach. Matrix changes raise a version number, which the world compares at
 * each step to decide whether to filter its fixtures again.
 */
#include "platform/physics/physics.h"

#include <array>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"

namespace korvane {
namespace {

constexpr Vector3 kDefaultGravity{0, -9.81f, 0};

struct Settings {
  // Bit b of masks[a] is set when the layers collide. Both rows are written together, so the
  // matrix stays symmetric.
  std::array<uint32_t, LayerMask::kLayerCount> masks;
  uint32_t version = 1;
  bool attached = false;
  Settings() { masks.fill(~0u); }
};

Settings& State() {
  static Settings s;
  return s;
}

// Lives as long as the engine's handler list: when the engine goes, so does its world.
struct Attachment {
  Attachment() = default;
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
  ~Attachment() {
    State().attached = false;
    // A world that still has bodies or colliders survives this; Attach tries again.
    detail::PhysicsWorld::ClearIfEmpty();
  }
};

bool CheckLayer(const char* what, int layer) {
  if (layer >= 0 && layer < LayerMask::kLayerCount) return true;
  Log::Error(std::string(what) + ": layer " + std::to_string(layer) + " is outside 0..31");
  return false;
}

}  // namespace

void Physics::Attach(Engine& engine) {
  // The static's initialiser runs once per process, so attaching to a second engine does not
  // register the reset twice.
  static const bool registered = [] {
    Engine::RegisterStaticReset(&Physics::ResetSettings);
    return true;
  }();
  (void)registered;
  if (State().attached) {
    Log::Warning("Physics::Attach: the simulation is already attached to the running engine");
    return;
  }
  detail::PhysicsWorld::ClearIfEmpty();
  // Creates the world now if none is left, rather than in the first step.
  detail::PhysicsWorld::Get();
  State().attached = true;
  Time::SetFixedDeltaTime(kStepSeconds);
  auto attachment = std::make_shared<Attachment>();
  // Copies of the handler share one Attachment, so its destructor runs once, after the last copy
  // is gone.
  engine.AddPhaseHandler(FramePhase::FixedStep, [attachment] { detail::PhysicsWorld::Get().Step(Time::fixedDeltaTime()); });
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (!CheckLayer("Physics::SetLayerCollision", layerA) || !CheckLayer("Physics::SetLayerCollision", layerB)) return;
  auto& masks = State().masks;
  // The old rows show whether anything changed; a repeated call leaves the version alone and
  // spares the refiltering.
  uint32_t a = masks[static_cast<size_t>(layerA)], b = masks[static_cast<size_t>(layerB)];
  if (collide) {
    masks[static_cast<size_t>(layerA)] |= 1u << layerB;
    masks[static_cast<size_t>(layerB)] |= 1u << layerA;
  } else {
    // Switching off 2 and 5 clears bit 5 in row 2 and bit 2 in row 5.
    masks[static_cast<size_t>(layerA)] &= ~(1u << layerB);
    masks[static_cast<size_t>(layerB)] &= ~(1u << layerA);
  }
  if (a != masks[static_cast<size_t>(layerA)] || b != masks[static_cast<size_t>(layerB)]) ++State().version;
}

bool Physics::LayersCollide(int layerA, int layerB) {
  if (!CheckLayer("Physics::LayersCollide", layerA) || !CheckLayer("Physics::LayersCollide", layerB)) return false;
  return (State().masks[static_cast<size_t>(layerA)] >> layerB) & 1u;
}

void Physics::ResetSettings() {
  gravity = kDefaultGravity;
  State().masks.fill(~0u);
  ++State().version;
}

// Points at the live rows, so later changes show through it.
const uint32_t* detail::LayerCollisionMasks() { return State().masks.data(); }
uint32_t detail::LayerCollisionVersion() { return State().version; }

}  // namespace korvane
