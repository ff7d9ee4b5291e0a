#pragma once
// A device tier's configuration: feature and test switches that the session, the snake, the
// shop and the revive offer read, and the engine settings that Initialize applies (frame
// pacing, resolution, background, log, frame-time cap). Designers keep one copy per tier in
// data/game_config.json; docs/device_tiers.md lists the tiers.
#include <cstdint>
#include <optional>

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

// What the renderer must apply for the tier in force. The engine layer cannot see the game's
// records, so whoever drives the renderer copies these across.
struct TierRenderSettings {
  // The frame is drawn at RenderSize(screen) and stretched over the screen; 1 draws at the
  // screen's own size. Kept as a divisor, not a size, so that a resized window stays right.
  float resolutionDivisor = 1;
  // Set: the main camera clears to this colour instead of drawing the sky behind the scene.
  std::optional<Color> clearColor;

  // floor(side / resolutionDivisor) for each side.
  struct Size {
    int width, height;
  };
  Size RenderSize(int screenWidth, int screenHeight) const;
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

  // What the renderer applies; process-wide, like the frame rate it sits beside.
  static const TierRenderSettings& RenderSettings() { return renderSettings; }
  static void ResetStatics();

  // The divisor a down-scaling gives: 1 + value × 0.5.
  static float Divisor(DownScalingType type);

 private:
  static inline TierRenderSettings renderSettings;
};

}  // namespace korvane
