#include "snake/invincible_cycles.h"

#include "platform/core/time.h"
#include "platform/render/pictures.h"
#include "platform/tween/sequence.h"
#include "platform/tween/tweens.h"
#include "snake/invincible_colors.h"

namespace korvane {

int32_t InvincibleCycles::Start(Image& image, int i) {
  image.color = Color::Black();
  int32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<int32_t>(cycles_.size());
    cycles_.emplace_back();
    free_.reserve(cycles_.capacity());  // so that Stop never allocates
  }
  Cycle& c = cycles_[static_cast<size_t>(slot)];
  c.image = &image;
  // A tween's clock starts when it is made, in frame time (also inside a physics step).
  c.start = Time::frameTimeAsDouble();
  // Brings a negative i into 0 to 6 too: -1 becomes (-1 + 7) % 7 = 6.
  c.entry = static_cast<int8_t>((i % 7 + 7) % 7);
  c.lowDef = InvincibleColors::LowDefNow();
  c.live = true;
  ++running_;
  return slot;
}

void InvincibleCycles::Stop(int32_t slot, const Image* image) {
  // IsRunning goes first, so that kNone never becomes an index and a freed slot cannot enter the
  // free list twice.
  if (IsRunning(slot) && cycles_[static_cast<size_t>(slot)].image.Get() == image) Free(slot);
}

void InvincibleCycles::Free(int32_t slot) {
  Cycle& c = cycles_[static_cast<size_t>(slot)];
  c.live = false;
  c.image.Reset();
  free_.push_back(slot);
  --running_;
}

bool InvincibleCycles::IsRunning(int32_t slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < cycles_.size() && cycles_[static_cast<size_t>(slot)].live;
}

void InvincibleCycles::Reserve(size_t cycles) {
  cycles_.reserve(cycles);
  free_.reserve(cycles_.capacity());
}

void InvincibleCycles::Update(double now) {
  // The colours are only ever seen: with no picture drawn the pass keeps the slots alone.
  const bool seen = Pictures::Drawn();
  for (size_t i = 0; i < cycles_.size(); ++i) {
    Cycle& c = cycles_[i];
    if (!c.live) continue;
    Image* image = c.image.Get();
    if (!image) {
      Free(static_cast<int32_t>(i));
      continue;
    }
    if (seen) image->color = InvincibleColors::At(now - c.start, c.entry, c.lowDef);
  }
}

void InvincibleCycles::Attach(const Object& owner) {
  InvincibleCycles* self = this;  // the tween ends with its target, the owner of this
  Tweens::Sequence()
      .AppendInterval(1)
      .SetLoops(kInfiniteLoops)
      .OnUpdate([self] { self->Update(Time::frameTimeAsDouble()); })
      .SetTarget(owner);
}

void InvincibleCycles::Clear() {
  cycles_.clear();
  free_.clear();
  running_ = 0;
}

}  // namespace korvane
