#pragma once
// The clocks behind Time, written only by the engine's frame loop.
namespace korvane::detail {

struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  int frameCount = 0;
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  bool inFixedTimeStep = false;
  int targetFrameRate = 60;
  int vSyncCount = 0;
};

TimeState& Clock();

}  // namespace korvane::detail
