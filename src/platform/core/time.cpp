/*
 * Reads and writes one process-wide TimeState through Clock(). While inFixedTimeStep is set,
 * deltaTime and timeAsDouble answer with the fixed-step values; frameTimeAsDouble keeps to the
 * frame's clock. The two timed waits store a kind and an absolute deadline in the coroutine's
 * promise, one on the scaled clock and one on the unscaled.
 */
#include "platform/core/time.h"

#include "platform/core/routine.h"
#include "platform/core/time_state.h"

namespace korvane {
namespace detail {
TimeState& Clock() {
  static TimeState state;
  return state;
}
}  // namespace detail

using detail::Clock;

float Time::deltaTime() { return Clock().inFixedTimeStep ? Clock().fixedDeltaTime : Clock().deltaTime; }
float Time::unscaledDeltaTime() { return Clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Clock().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
  // Zero, negative and NaN steps fail this test and leave the old step in place.
  if (s > 0) Clock().fixedDeltaTime = s;
}
float Time::timeScale() { return Clock().timeScale; }
void Time::SetTimeScale(float scale) { Clock().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return Clock().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float s) {
  if (s > 0) Clock().maximumDeltaTime = s;
}
int Time::frameCount() { return Clock().frameCount; }
double Time::timeAsDouble() { return Clock().inFixedTimeStep ? Clock().fixedTime : Clock().time; }
double Time::unscaledTimeAsDouble() { return Clock().unscaledTime; }
double Time::fixedTimeAsDouble() { return Clock().fixedTime; }
double Time::frameTimeAsDouble() { return Clock().time; }
bool Time::inFixedTimeStep() { return Clock().inFixedTimeStep; }
int Time::targetFrameRate() { return Clock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Clock().targetFrameRate = fps; }
int Time::vSyncCount() { return Clock().vSyncCount; }
void Time::SetVSyncCount(int count) { Clock().vSyncCount = count < 0 ? 0 : count; }
void Time::Reset() { Clock() = detail::TimeState{}; }

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::promise_type::Wait::Seconds;
  // Counts from the frame's time even inside a fixed step, where timeAsDouble would give
  // fixedTime. At time 10.0, a wait of 0.5 stores 10.5.
  h.promise().until = Clock().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::promise_type::Wait::SecondsRealtime;
  h.promise().until = Clock().unscaledTime + seconds;
}

}  // namespace korvane
