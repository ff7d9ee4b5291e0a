#pragma once
// What the field shows of each contact, beyond the numbers: a block that takes a hit punches
// (a quick swell) and flashes; the head lost to a block pops where it was; and when a run ends,
// the block that took the last ball stays lit until the game-over screen covers it, so the
// player sees what ended the run. Drawing only: nothing here changes a body, a value or a draw
// of the game's random numbers.
#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "session/game_events.h"

namespace korvane {

class Block;
class GameObject;
class Image;
class ParticleSystem;
class RectTransform;

class BlockHitLook : public Component {
  KORVANE_COMPONENT(BlockHitLook)
 public:
  static constexpr float kPunchSeconds = 0.14f;
  static constexpr float kPunchSwell = 0.1f;  // the most the block grows, as a fraction
  static constexpr float kFlashSeconds = 0.18f;
  static constexpr float kFlashAlpha = 0.55f;

  Ref<Block> block;
  Ref<RectTransform> rect;  // the block's picture; its collider is left alone
  Ref<Image> flash;         // a white copy of the face, added over it
  float across = 194;       // the picture's resting width, in hundredths of a world unit

  // A block's number: white with a dark outline, or dark on the fills too light for white to
  // reach 3:1 against them (the ramp's cyans, a lit block).
  static constexpr Color kNumberOutline{0.06f, 0.03f, 0.16f, 0.8f};
  static constexpr Color kDarkNumber{0.06f, 0.03f, 0.16f, 1};
  static constexpr Color kDarkNumberOutline{1, 1, 1, 0.35f};
  // The WCAG contrast ratio of two opaque colours (1 to 21).
  static float Contrast(Color a, Color b);
  // Whether the number on this fill is drawn dark.
  static bool DarkNumberOn(Color fill);
  // The fill as seen under the flash's additive white of this opacity.
  static Color Flashed(Color fill, float alpha);

  // The block's size factor and flash opacity `age` seconds after a hit.
  static float PunchScale(float age);
  static float FlashAlpha(float age);

  // Gives a block (template or copy) its flash and this look.
  static void Attach(Block& block);
  // Keeps the block lit, pulsing, until its next placement: it took the run's last ball.
  void Light();
  bool lit() const { return lit_; }

 protected:
  void LateUpdate() override;

 private:
  uint64_t placement_ = 0;
  int32_t value_ = 0;
  float age_ = 1e9f;  // seconds since the last hit
  bool punching_ = false;
  bool lit_ = false;
  Color inkFill_{-1, -1, -1, -1};  // the fill `darkNumber_` was worked out for (none yet)
  bool darkNumber_ = false;
};

// One per scene: the pops of lost balls and the light on the run's last block.
class FieldFeedback : public Component {
  KORVANE_COMPONENT(FieldFeedback)
 public:
  static constexpr int kPops = 6;  // pops that can play at once; the oldest is reused
  std::array<Ref<ParticleSystem>, kPops> pops;

  // Builds the pop effects under this object.
  void Build();
  void Pop(Vector3 where);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LightLastBlock();
  int next_ = 0;
  EventList<Vector3, int32_t>::Handle lost_ = 0;
  EventList<int32_t>::Handle ended_ = 0;
};

}  // namespace korvane
