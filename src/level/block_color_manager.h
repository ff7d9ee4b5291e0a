#pragma once
// Block colours: a hue ramp from red (value 1) through magenta and blue to cyan at the top of
// the block values, which grows with the snake, so a given number looks redder on a longer
// snake. Also the colours of the shop's cells.
#include <cstdint>

#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace korvane {

class BlockColorManager : public Component, public SceneSingleton<BlockColorManager> {
  KORVANE_COMPONENT(BlockColorManager)
 public:
  // a, b and s are tuning left in the record; the ramp uses fixed saturation and brightness.
  float a = 1;
  float b = 255;
  int32_t blockValueBegin = 1;
  int32_t blockValueEnd = 50;
  float hBegin = 0;
  float hEnd = 180;
  float s = 255;

  static inline bool colorModeCold = true;
  static constexpr float kSaturation = 0.83f;
  static constexpr float kBrightness = 1;

  // The colour of a block of value v for the snake as it is now.
  Color GetBlockColor(int value) const;
  // The colour of a block of value v when the ramp tops out at `top`.
  Color BlockColorForTop(int value, int top) const;
  // The colour of the shop cell at `index`; independent of the snake.
  Color GetBlockSkinColor(int index) const;

 protected:
  void Awake() override { RegisterInstance(this); }
  void OnDestroy() override { ReleaseInstance(this); }

 private:
  Color RampColor(float t, bool cold) const;
};

}  // namespace korvane
