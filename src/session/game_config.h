#pragma once
// A device tier's configuration: feature and test switches that the session, the snake, the
// shop and the revive offer read, and the engine settings that Initialize applies (frame
// pacing, resolution and background through RenderSettings, log, frame-time cap). Designers keep one copy per tier in
// data/game_config.json; docs/device_tiers.md lists the tiers.
#include <cstdint>

#include "platform/core/math.h"

namespace korvane {

class TuningRecord;

// Divides the rendering resolution by 1 + value × 0.5.
enum class DownScalingType : int32_t {
  None = 0,
  ByOneAndAHalf = 1,
  ByTwo = 2,
  ByTwoAndAHalf = 3,
  ByThree = 4,
  ByThreeAndAHalf = 5,
  ByFour = 6,
};

struct GameConfig {
  bool withRevives = true;            // revive buttons offered on the game-over screen
  bool withAds = true;                // the rewarded-video revive offered; read by the options page
  bool supportRating = true;          // the rating prompt may open the store page
  bool unlockAllShop = false;         // every skin counts as unlocked
  bool lotsOfInvincibility = false;   // a run starts with every bonus a star
  bool lotsOfBallsAtStart = false;    // new snakes have 100 balls
  bool oneBallAtStart = false;        // new snakes have 1 ball; wins over the previous switch
  bool forceBlackBackground = false;  // the main camera clears to black
  bool ForceFrameRate = false;        // apply ForcedFrameRate
  bool ForcedNoVSync = false;         // with ForceFrameRate: vertical sync off
  int32_t ForcedFrameRate = 30;       // target frame rate; applied only when greater than 23
  DownScalingType resolutionDownScaling = DownScalingType::None;
  bool ShowDebugLog = true;                 // the engine's log is on
  bool lowCollisionOnInvincible = false;    // copied into Block's class-wide switch
  bool LowDefInvincibleAnims = false;       // lighter colour animation while invincible
  bool LowerFrameRateOnInvincible = false;  // star bonus and low-performance periods at 30 fps
  bool ForceMaximumDeltaTime = false;       // apply ForcedMaximumDeltaTime
  float ForcedMaximumDeltaTime = 0.3333333f;  // longest frame, seconds, the game is given
  bool pauseFireOnLowFrameRate = false;       // react to slow frames
  bool lowerTargetOnLowFrameRate = false;     // during the reaction, drop to 24 frames per second

  // Applies the record to the engine. Safe to repeat: the loader and the session controller
  // both apply a record at every scene load.
  void Initialize() const;
  // Enters (true) or leaves (false) the low-definition frame rate of a star bonus or a
  // low-performance period; leaving also cleans memory up.
  void setLowDefBonusConditionsIfNedeed(bool invincible) const;

  // Reads a record of a data file over these values; throws TuningError naming the field.
  void ReadTuning(TuningRecord& record);

  // The tier's picture settings go back to full resolution with the sky at every scene load,
  // before the loader applies the record in force again.
  static void ResetStatics();

  // The divisor a down-scaling gives: 1 + value × 0.5.
  static float Divisor(DownScalingType type);
};

}  // namespace korvane
