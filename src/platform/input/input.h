#pragma once
// The primary pointer and the touches, as the game reads them. The state is a snapshot taken
// once per frame, at the frame's start; "pressed" and "released" compare it with the previous
// one. The window (mouse, touch) and headless scripts feed the same calls; what they feed takes
// effect at the next snapshot. A press and a release fed between two snapshots are not lost: the
// press shows in one frame and the release in the next. A press shows where the finger came
// down; the travel after it shows in the next snapshot, so no drag loses its start.
//
// Physics-step code reads the pointer's step view instead: a snapshot taken at the start of every
// fixed step from the frame snapshots. A frame can run no step, one or several, so the frame's
// flags would show a press to every step of a long frame and to none of a short one; in the step
// view each press and each release of the frames shows in exactly one step, the first one after
// it, and a press and release that came between two steps show in two steps in a row.
//
// Screen positions are pixels with y up from the bottom edge. Each sample keeps the size of the
// screen it was taken on (a replay's samples come from the recorded screens, the autoplayer's
// from a screen of its own): code that must not depend on the window (the head's steering)
// converts the sample with that size; the positions below are mapped onto the current screen.
#include <functional>
#include <span>

#include "platform/core/math.h"

namespace korvane {

class Engine;

struct Touch {
  int fingerId = 0;
  Vector2 position;
};

struct ScriptedPointer {
  int frame = 0;  // applied at the snapshot of this frame (Time::frameCount)
  bool down = false;
  Vector2 position;
};

// One look at the pointer: a frame's or a step's snapshot.
struct PointerSample {
  bool down = false;
  Vector2 position;
  // The screen `position` is in pixels of; 0 by 0 for the current screen.
  int screenWidth = 0, screenHeight = 0;
};

enum class SnapshotKind { Frame, Step };

namespace Input {

// Takes the snapshots at the start of every frame and of every fixed step of this engine;
// clears earlier input.
void Attach(Engine& engine);

bool PointerPressed();   // went down since the previous snapshot
bool PointerReleased();  // went up since the previous snapshot
bool PointerHeld();      // down at this snapshot
Vector2 PointerPosition();  // on the current screen
PointerSample Pointer();    // as sampled, with the size of its screen

// The pointer as the current fixed step sees it (outside a step: as the last step saw it).
bool StepPointerPressed();   // went down since the previous step
bool StepPointerReleased();  // went up since the previous step
bool StepPointerHeld();      // down at this step
Vector2 StepPointerPosition();  // on the current screen
PointerSample StepPointer();    // as sampled, with the size of its screen

// A sample's position on a screen of `width` × `height` pixels: the same place relative to the
// screen's edges; unchanged when the sample was taken on a screen of that size.
Vector2 OnScreen(const PointerSample& sample, int width, int height);

// The fingers down at this snapshot; the first finger to go down is the pointer. With
// multi-touch off (the game's choice) only that finger counts until it lifts.
int TouchCount();
Touch GetTouch(int index);  // a bad index logs an error and gives a default touch
bool MultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);

// The feed. Positions must be finite, in pixels of the current screen, or of a screen of the
// given size (each side > 0).
void SetPointer(bool down, float x, float y);
void SetPointerOn(bool down, Vector2 position, int screenWidth, int screenHeight);
void SetTouch(int fingerId, bool down, float x, float y);
// Feeds each entry at the snapshot of its frame; replaces any earlier script.
void Script(std::span<const ScriptedPointer> events);

// Sees every snapshot as it is taken and may replace it: a recorder of the run reads it, a
// replay writes the recorded one in its place, so the game sees the recorded input at the same
// frames and steps. Kept until Reset; an empty function removes it.
void SetSnapshotHook(std::function<void(SnapshotKind, PointerSample&)> hook);

// Everything back to its start: pointer up at (0, 0), no fingers, no script, no hook, multi-touch on.
void Reset();

}  // namespace Input
}  // namespace korvane
