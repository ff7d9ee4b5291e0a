#pragma once
// Particle effects: bursts and streams of sprites that fly out from the object, fall under
// gravity, turn and fade. The simulation runs in the frame's Update in game time, drawn or
// not, so that `IsAlive` tells the game (pools, effect clean-up) the same thing headless.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reserved_list.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"

namespace korvane {

// A value drawn between two bounds for each particle; equal bounds make it constant.
struct MinMaxFloat {
  float min = 0, max = 0;
  constexpr MinMaxFloat() = default;
  constexpr MinMaxFloat(float constant) : min(constant), max(constant) {}
  constexpr MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

// A start colour: one colour, or a random blend between two per particle.
struct MinMaxColor {
  enum class Mode { Color, TwoColors };
  Mode mode = Mode::Color;
  Color colorMin = Color::White();
  Color colorMax = Color::White();  // the colour in single-colour mode
  constexpr MinMaxColor() = default;
  constexpr MinMaxColor(Color single) : colorMin(single), colorMax(single) {}
  constexpr MinMaxColor(Color lo, Color hi) : mode(Mode::TwoColors), colorMin(lo), colorMax(hi) {}
  constexpr Color color() const { return colorMax; }
};

enum class SimulationSpace { Local, World };

class ParticleSystem : public Component {
  KORVANE_COMPONENT(ParticleSystem)
 public:
  DrawRole drawRole() const override { return DrawRole::Particles; }
  struct MainModule {
    float duration = 1;  // seconds of one emission cycle
    bool loop = false;
    MinMaxFloat startLifetime{1};
    MinMaxFloat startSpeed{5};  // units per second
    MinMaxFloat startSize{0.2f};
    MinMaxFloat startRotation{0};       // degrees
    MinMaxFloat angularVelocity{0};     // degrees per second
    MinMaxColor startColor;
    float gravityModifier = 0;  // × 9.81 units/s² downwards
    int maxParticles = 200;
    bool playOnAwake = true;
    SimulationSpace simulationSpace = SimulationSpace::World;
  };
  struct Burst {
    float time = 0;
    int count = 0;
  };
  struct EmissionModule {
    float rateOverTime = 0;  // particles per second while emitting
    std::array<Burst, 4> bursts{{{0, 20}}};
    int burstCount = 1;
  };
  struct ShapeModule {
    float radius = 0;             // particles start within this distance of the centre
    float directionDegrees = 90;  // centre of the spread (90 = up)
    float spreadDegrees = 360;    // full width of the spread
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  bool fadeOut = true;       // alpha falls to 0 over each particle's life
  float endSizeFactor = 1;   // size at the end of life, as a factor of the start size
  Ref<Sprite> sprite;        // plain squares when none is set
  int sortingOrder = 0;
  Ref<Material> material;

  void Play();
  // Stops emitting; particles in flight live on unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.items.clear(); }
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  // Still emitting or with particles in flight, here or (withChildren) in any active child system.
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.items.size()); }
  // Advances the effect; the frame loop calls this through Update.
  void Simulate(float seconds);
  // Takes `original`'s settings and starts afresh, stopped and empty, as a new copy of it would:
  // a kept copy of an effect's template plays it again without a copy of the template's tree.
  void ResetTo(const ParticleSystem& original);
  // Makes room for maxParticles now (a scene's load) rather than at the first emission, in play.
  void ReserveParticles() { particles_.items.reserve(static_cast<size_t>(std::max(0, main.maxParticles))); }

  struct Particle {
    Vector2 position;  // world or local plane, as simulationSpace says
    Vector2 velocity;
    float age, lifetime;
    float size, rotation, angularVelocity;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_.items; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float Random01();
  float Draw(MinMaxFloat v) { return v.min + (v.max - v.min) * Random01(); }

  // Room for the usual effect's particles from the start; Emit makes more if maxParticles asks.
  ReservedList<Particle, 32> particles_;
  bool playing_ = false;
  float elapsed_ = 0;      // within the current cycle
  float rateCarry_ = 0;    // fractional particles owed by rateOverTime
  uint32_t burstsDone_ = 0;  // bit per burst of the current cycle
  uint64_t rng_ = 0;
};

}  // namespace korvane
