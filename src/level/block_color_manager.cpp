/*
 * Turns a block value or a shop index into a colour. RampPosition gives its place on the ramp from
 * 0 to 1, RampColor makes that a hue, and HSBColor makes the hue RGB. For blocks the top is worked
 * out at each call from the snake's ball count and the difficulty factor, so a colour holds only
 * for that moment.
 */
#include "level/block_color_manager.h"

#include "level/block_values.h"
#include "level/hsb_color.h"
#include "level/session_link.h"

namespace korvane {
namespace {

// An empty ramp gives 0 instead of dividing by zero.
float RampPosition(float numerator, float denominator) {
  if (denominator == 0) return 0;
  return Mathf::Clamp01(numerator / denominator);
}

}  // namespace

Color BlockColorManager::RampColor(float t, bool cold) const {
  float h = hBegin + (hEnd - hBegin) * t;
  // With h from 0 to 180, t 0.5 gives h 90: hue 0.75 when cold, 0.25 otherwise.
  float hue = cold ? (360 - h) / 360 : h / 360;
  return HSBColor{hue, kSaturation, kBrightness, 1}.ToColor();
}

Color BlockColorManager::BlockColorForTop(int value, int top) const {
  // In floats: a shop cell shows whatever level a profile holds, down to the smallest int.
  const float begin = static_cast<float>(blockValueBegin);
  float t = RampPosition(static_cast<float>(value) - begin, static_cast<float>(top) - begin);
  return RampColor(t, colorModeCold);
}

Color BlockColorManager::GetBlockColor(int value) const {
  int top = BlockValues::CurrentMax(blockValueEnd, LevelSession::CappedBallCount(), LevelSession::BlockDifficultyFactor());
  return BlockColorForTop(value, top);
}

Color BlockColorManager::GetBlockSkinColor(int index) const {
  const int blockDifficultyFactor = LevelSession::BlockDifficultyFactor();
  // With the defaults and a factor of 20 the ramp spans 149, so index 50 is the first to reach its
  // end.
  float t = RampPosition(static_cast<float>(3 * index - blockValueBegin),
                         static_cast<float>(blockValueEnd + 5 * blockDifficultyFactor - blockValueBegin));
  return RampColor(t, true);
}

}  // namespace korvane
