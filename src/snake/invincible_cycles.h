#pragma once
// The star's colour cycle on every ball at once, on one clock. A volley of 25 fired balls five
// times a second keeps a thousand cycles running; as sequences of seven tweens each they cost
// the frame more than the rest of the game. Here each cycle is a slot holding its image, the
// time it began and its entry, and one pass a frame writes every image the colour that
// InvincibleColors::At gives: what the sequence would show, at the same moment.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace korvane {

class InvincibleCycles {
 public:
  static constexpr int32_t kNone = -1;

  // Starts a cycle from entry i on the image (black at once, as the sequence does) and gives
  // its slot, which only Stop takes back.
  int32_t Start(Image& image, int i);
  // Ends the cycle in `slot` (kNone: nothing) when it still colours `image`: a slot freed
  // because its image went may already serve another. The image keeps the colour it shows.
  void Stop(int32_t slot, const Image* image);
  bool IsRunning(int32_t slot) const;
  int32_t running() const { return running_; }
  // Room for so many cycles at once, so that starting them allocates nothing.
  void Reserve(size_t cycles);

  // The pass: every running cycle's colour at frame time `now`; a cycle whose image has gone
  // ends. Runs in the tween pass (Attach), so that it shows what the sequences showed, from a
  // cycle's first frame on.
  void Update(double now);
  // One endless tween tied to `owner` runs the pass; it ends with the owner.
  void Attach(const Object& owner);
  void Clear();

 private:
  struct Cycle {
    Ref<Image> image;
    double start = 0;
    int8_t entry = 0;
    bool lowDef = false;
    bool live = false;
  };
  void Free(int32_t slot);

  std::vector<Cycle> cycles_;
  std::vector<int32_t> free_;
  int32_t running_ = 0;
};

}  // namespace korvane
