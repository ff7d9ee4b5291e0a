/*
 * Emits particles, moves them and drops the dead. Update passes game time to Simulate, which first
 * ages and moves the live particles and then, while playing, turns bursts and the steady rate into
 * calls to Emit. Emit draws start values from the system's own random stream and stops at
 * maxParticles. When playing ends, particles in flight go on until their lifetime runs out, unless
 * they are cleared.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace korvane {
namespace {
constexpr float kGravity = 9.81f;

// An inactive child is skipped together with its whole subtree. Each system is asked about itself
// alone, since the recursion reaches its children anyway.
bool AnyChildAlive(const GameObject& object) {
  for (const GameObject* child : object.transform().children()) {
    if (!child->activeInHierarchy()) continue;
    for (const auto& c : child->components())
      if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get()); ps && !ps->destroyPending() && ps->IsAlive(false))
        return true;
    if (AnyChildAlive(*child)) return true;
  }
  return false;
}
}  // namespace

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  elapsed_ = 0;
  rateCarry_ = 0;
  burstsDone_ = 0;
}

void ParticleSystem::ResetTo(const ParticleSystem& original) {
  main = original.main;
  emission = original.emission;
  shape = original.shape;
  fadeOut = original.fadeOut;
  endSizeFactor = original.endSizeFactor;
  sprite = original.sprite;
  sortingOrder = original.sortingOrder;
  material = original.material;
  particles_.items.clear();
  playing_ = original.playing_;
  elapsed_ = original.elapsed_;
  rateCarry_ = original.rateCarry_;
  burstsDone_ = original.burstsDone_;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.items.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (playing_ || !particles_.items.empty()) return true;
  return withChildren && gameObject() && AnyChildAlive(*gameObject());
}

float ParticleSystem::Random01() {
  // Effects have their own stream: drawing from the game's source would make the level
  // depend on which effects happened to play.
  if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(GetInstanceID() + 1);
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  int room = std::max(0, main.maxParticles - static_cast<int>(particles_.items.size()));
  count = std::min(count, room);
  if (count == 0) return;
  if (particles_.items.capacity() < static_cast<size_t>(main.maxParticles))
    particles_.items.reserve(static_cast<size_t>(main.maxParticles));
  Vector2 origin;
  float turn = 0;
  // World particles take the object's place and heading at birth; local ones start around zero. An
  // object turned 90° about z gives a turn of 90, so a direction of 90 becomes 180, to the left.
  if (main.simulationSpace == SimulationSpace::World && gameObject()) {
    Vector3 p = transform().position();
    origin = {p.x, p.y};
    Vector3 x = transform().rotation() * Vector3{1, 0, 0};
    turn = std::atan2(x.y, x.x) * kRad2Deg;
  }
  for (int i = 0; i < count; ++i) {
    float angle = (shape.directionDegrees + turn + (Random01() - 0.5f) * shape.spreadDegrees) * kDeg2Rad;
    Vector2 dir{std::cos(angle), std::sin(angle)};
    Particle p;
    p.position = origin + dir * (shape.radius * Random01());
    p.velocity = dir * Draw(main.startSpeed);
    p.age = 0;
    p.lifetime = std::max(1e-3f, Draw(main.startLifetime));
    p.size = Draw(main.startSize);
    p.rotation = Draw(main.startRotation);
    p.angularVelocity = Draw(main.angularVelocity);
    p.color = main.startColor.mode == MinMaxColor::Mode::TwoColors
                  ? Color::Lerp(main.startColor.colorMin, main.startColor.colorMax, Random01())
                  : main.startColor.colorMax;
    particles_.items.push_back(p);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (seconds <= 0) return;
  // Age, move and drop the dead, keeping the order (older first) for a stable look.
  size_t kept = 0;
  for (Particle& p : particles_.items) {
    p.age += seconds;
    if (p.age >= p.lifetime) continue;
    p.velocity.y -= kGravity * main.gravityModifier * seconds;
    p.position = p.position + p.velocity * seconds;
    p.rotation += p.angularVelocity * seconds;
    particles_.items[kept++] = p;
  }
  particles_.items.resize(kept);

  // Emission must follow the loop above: Emit may move the particle storage, it can use the room
  // the dead have left, and its particles start at age 0.
  if (!playing_) return;
  float before = elapsed_;
  elapsed_ += seconds;
  for (int i = 0; i < emission.burstCount && i < static_cast<int>(emission.bursts.size()); ++i) {
    const Burst& b = emission.bursts[static_cast<size_t>(i)];
    uint32_t bit = 1u << i;
    if (!(burstsDone_ & bit) && b.time <= elapsed_ && b.time <= main.duration) {
      burstsDone_ |= bit;
      Emit(b.count);
    }
  }
  // Only time inside the cycle counts: with a duration of 1, a step from 0.9 to 1.1 owes 0.1 s of
  // particles. Fractions carry over: a rate of 10 over 0.25 s owes 2.5, so 2 come out and 0.5
  // waits.
  rateCarry_ += emission.rateOverTime * (std::min(elapsed_, main.duration) - std::min(before, main.duration));
  if (rateCarry_ >= 1) {
    int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (elapsed_ >= main.duration) {
    // A zero duration cannot loop, as fmod by zero gives NaN. Otherwise 2.3 s with a duration of 2
    // becomes 0.3 s of the next cycle, and every burst may fire again.
    if (main.loop && main.duration > 0) {
      elapsed_ = std::fmod(elapsed_, main.duration);
      burstsDone_ = 0;
    } else {
      playing_ = false;
    }
  }
}

}  // namespace korvane
