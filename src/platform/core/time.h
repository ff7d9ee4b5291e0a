#pragma once
// The engine's clocks. Game time is scaled and capped per frame; unscaled time is the frame
// time as the runner measured it (fixed in headless runs). Game code never reads the wall clock.
namespace korvane {

// The longest frame a run may take: one of the slowest frame rate the command line takes (1 a
// second). A window's hitch counts as this much, and a replay's frame times are held to it.
inline constexpr float kMaxFrameSeconds = 1.0f;

class Time {
 public:
  // Inside FixedUpdate and physics this is the physics step length, as game code expects.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float timeScale();
  static void SetTimeScale(float scale);
  // A frame never advances game time by more than this (a hitch is slowed, not skipped).
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static int frameCount();
  static float time() { return static_cast<float>(timeAsDouble()); }
  static double timeAsDouble();
  static float unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
  static double unscaledTimeAsDouble();
  static double fixedTimeAsDouble();
  // The frame's game time, also inside a physics step: the clock that normal tweens run on.
  static double frameTimeAsDouble();
  static float realtimeSinceStartup() { return unscaledTime(); }
  static bool inFixedTimeStep();

  // Frame pacing wishes, honoured by the window runner; -1 means as fast as the display allows.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int vSyncCount();
  static void SetVSyncCount(int count);

  // The engine's defaults: 0.02 s physics step, scale 1, 1/3 s cap, 60 fps, no vsync.
  static void Reset();
};

}  // namespace korvane
