#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace korvane {
namespace {

using PointerState = PointerSample;

// Pointer states waiting for a reader, each a change of up/down or a move. Moves merge, but
// never into a change: a press keeps the position where the finger came down, and the travel
// that follows it before the next reader is kept for that reader's next look.
class PointerQueue {
 public:
  void Push(PointerState next, PointerState current) {
    const PointerState& last = count_ ? items_[count_ - 1] : current;
    const PointerState& beforeLast = count_ > 1 ? items_[count_ - 2] : current;
    const bool lastIsMove = count_ && last.down == beforeLast.down;
    if (lastIsMove && next.down == last.down) {
      items_[count_ - 1] = next;  // only the newest position of a move matters
    } else if (count_ < items_.size()) {
      items_[count_++] = next;
    } else {
      items_[count_ - 1] = next;  // a flood of taps: keep the newest state
    }
  }
  // The state after the moves that lead the queue and at most one change of up/down, which ends
  // the look: what follows a change waits for the next one.
  PointerState TakeOne(PointerState current) {
    size_t used = 0;
    while (used < count_) {
      const bool change = items_[used].down != current.down;
      current = items_[used++];
      if (change) break;
    }
    std::copy(items_.begin() + static_cast<std::ptrdiff_t>(used), items_.begin() + static_cast<std::ptrdiff_t>(count_),
              items_.begin());
    count_ -= used;
    return current;
  }

 private:
  std::array<PointerState, 16> items_{};
  size_t count_ = 0;
};

struct State {
  PointerState current, previous;  // the frame's snapshot and the one before
  PointerQueue fed;                // fed, for the next frame snapshots
  // The step's snapshot and the one before, and the frame snapshots no step has seen yet.
  PointerState stepCurrent, stepPrevious;
  PointerQueue forSteps;
  std::vector<Touch> fingers;   // fed
  std::vector<Touch> touches;   // snapshotted
  int pointerFinger = -1;       // the finger that is the pointer, -1 for none
  bool multiTouch = true;
  std::vector<ScriptedPointer> script;
  size_t scriptNext = 0;
  std::function<void(SnapshotKind, PointerSample&)> hook;
  bool attached = false;

  State() {
    fingers.reserve(10);
    touches.reserve(10);
  }
};

State& S() {
  static State s;
  return s;
}

const bool kResetRegistered = [] {
  Engine::RegisterStaticReset(&Input::Reset);
  return true;
}();

struct Attachment {
  Attachment() = default;
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
  ~Attachment() { S().attached = false; }
};

void Feed(PointerState next) {
  if (next.screenWidth <= 0 || next.screenHeight <= 0) {
    next.screenWidth = AppInfo::ScreenWidth();
    next.screenHeight = AppInfo::ScreenHeight();
  }
  S().fed.Push(next, S().current);
}

Vector2 OnCurrentScreen(const PointerSample& sample) {
  return Input::OnScreen(sample, AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
}

void TakeSnapshot() {
  State& s = S();
  while (s.scriptNext < s.script.size() && s.script[s.scriptNext].frame <= Time::frameCount()) {
    const ScriptedPointer& e = s.script[s.scriptNext++];
    Input::SetPointer(e.down, e.position.x, e.position.y);
  }
  s.previous = s.current;
  s.current = s.fed.TakeOne(s.current);
  if (s.hook) s.hook(SnapshotKind::Frame, s.current);
  s.forSteps.Push(s.current, s.stepCurrent);
  s.touches = s.fingers;
}

// A frame may run no step (a frame shorter than the step), or several: each change of the frame
// snapshots reaches exactly one step, the first one after it, in order.
void TakeStepSnapshot() {
  State& s = S();
  s.stepPrevious = s.stepCurrent;
  s.stepCurrent = s.forSteps.TakeOne(s.stepCurrent);
  if (s.hook) s.hook(SnapshotKind::Step, s.stepCurrent);
}

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

void Input::Attach(Engine& engine) {
  (void)kResetRegistered;
  if (S().attached) {
    Log::Warning("Input::Attach: input is already attached to the running engine");
    return;
  }
  Reset();
  S().attached = true;
  auto attachment = std::make_shared<Attachment>();
  engine.AddPhaseHandler(FramePhase::BeginFrame, [attachment] { TakeSnapshot(); });
  engine.AddPhaseHandler(FramePhase::BeginFixedStep, [attachment] { TakeStepSnapshot(); });
}

bool Input::PointerPressed() { return S().current.down && !S().previous.down; }
bool Input::PointerReleased() { return !S().current.down && S().previous.down; }
bool Input::PointerHeld() { return S().current.down; }
Vector2 Input::PointerPosition() { return OnCurrentScreen(S().current); }
PointerSample Input::Pointer() { return S().current; }

bool Input::StepPointerPressed() { return S().stepCurrent.down && !S().stepPrevious.down; }
bool Input::StepPointerReleased() { return !S().stepCurrent.down && S().stepPrevious.down; }
bool Input::StepPointerHeld() { return S().stepCurrent.down; }
Vector2 Input::StepPointerPosition() { return OnCurrentScreen(S().stepCurrent); }
PointerSample Input::StepPointer() { return S().stepCurrent; }

Vector2 Input::OnScreen(const PointerSample& sample, int width, int height) {
  const int w = sample.screenWidth, h = sample.screenHeight;
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || (w == width && h == height)) return sample.position;
  return {static_cast<float>(static_cast<double>(sample.position.x) * width / w),
          static_cast<float>(static_cast<double>(sample.position.y) * height / h)};
}

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= TouchCount()) {
    Log::Error("Input::GetTouch: index " + std::to_string(index) + " is outside the " + std::to_string(TouchCount()) +
               " touches");
    return {};
  }
  return S().touches[static_cast<size_t>(index)];
}

bool Input::MultiTouchEnabled() { return S().multiTouch; }

void Input::SetMultiTouchEnabled(bool enabled) {
  State& s = S();
  s.multiTouch = enabled;
  if (!enabled) std::erase_if(s.fingers, [&](const Touch& t) { return t.fingerId != s.pointerFinger; });
}

void Input::SetPointer(bool down, float x, float y) {
  if (!Finite(x, y)) {
    Log::Error("Input::SetPointer: the position must be finite; the pointer is left as it was");
    return;
  }
  Feed({down, {x, y}});
}

void Input::SetPointerOn(bool down, Vector2 position, int screenWidth, int screenHeight) {
  if (!Finite(position.x, position.y) || screenWidth <= 0 || screenHeight <= 0) {
    Log::Error("Input::SetPointerOn: the position must be finite and the screen's sides positive; the pointer is left "
               "as it was");
    return;
  }
  Feed({down, position, screenWidth, screenHeight});
}

void Input::SetTouch(int fingerId, bool down, float x, float y) {
  if (!Finite(x, y)) {
    Log::Error("Input::SetTouch: the position must be finite; finger " + std::to_string(fingerId) + " is left as it was");
    return;
  }
  State& s = S();
  auto it = std::find_if(s.fingers.begin(), s.fingers.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
  if (down) {
    if (it == s.fingers.end()) {
      if (!s.multiTouch && !s.fingers.empty()) return;  // a second finger: ignored
      s.fingers.push_back({fingerId, {x, y}});
      if (s.pointerFinger < 0) s.pointerFinger = fingerId;
    } else {
      it->position = {x, y};
    }
  } else {
    if (it == s.fingers.end()) return;
    s.fingers.erase(it);
  }
  if (fingerId == s.pointerFinger) {
    Feed({down, {x, y}});
    if (!down) s.pointerFinger = -1;
  }
}

void Input::Script(std::span<const ScriptedPointer> events) {
  State& s = S();
  s.script.assign(events.begin(), events.end());
  std::stable_sort(s.script.begin(), s.script.end(),
                   [](const ScriptedPointer& a, const ScriptedPointer& b) { return a.frame < b.frame; });
  s.scriptNext = 0;
}

void Input::SetSnapshotHook(std::function<void(SnapshotKind, PointerSample&)> hook) { S().hook = std::move(hook); }

void Input::Reset() {
  State& s = S();
  bool attached = s.attached;
  s = State{};
  s.attached = attached;
}

}  // namespace korvane
