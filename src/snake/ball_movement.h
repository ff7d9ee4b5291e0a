#pragma once
// The mover of a ball. Only the head's mover is active: in every physics step it sets the
// head's velocity, a steady climb at VerticalSpeed and, while a finger drags during a run, a
// horizontal speed that follows the finger's horizontal travel since the previous step.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/camera/camera.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace korvane {

class TuningRecord;

class BallMovement : public Component {
  KORVANE_COMPONENT(BallMovement)

 public:
  Ref<Rigidbody> body;
  int32_t VerticalSpeed = 7;       // world units per second
  int32_t originalSpeed = 0;       // the speed a boost returns to; copied at every SetActive
  float PaddleMoveSpeed = 116;     // finger travel per step (world units) → head speed (units/s)
  Vector3 verticalVelocity;
  Vector3 mouseVelocity;
  Ref<Collider> playerCollider;
  Ref<Camera> mainCamera;  // turns the pointer's screen position into a world position

  // Class-wide values shared by all movers.
  static inline bool paused = false;  // a menu page is open: no mover does anything
  static inline Vector2 mousePreviousPos;
  static inline Vector2 mouseCurrentPos;
  static void ResetStatics();
  // The start of a run with the finger already down: the first held step measures from where
  // the pointer is, converted as a step's pointer is.
  static void SeedSteering(const PointerSample& pointer);

  // Reads this class's record of a tuning file over the current values.
  void ReadTuning(TuningRecord& record);

  // Switches the per-step motion and the ball's collider together.
  bool Active() const { return enabled(); }
  void SetActive(bool active);

  // The scene position; a write moves the scene object and the body follows at the next
  // synchronisation.
  Vector3 Position_Visual() const;
  void SetPosition_Visual(Vector3 position);
  // The body's position; a write moves the body and the scene object together.
  Vector3 Position_Physical() const;
  void SetPosition_Physical(Vector3 position);

  // The star bonus's speed boost: 1.5 × originalSpeed, or back to it over 2 seconds.
  void fastestSpeed(bool enabled);

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  void LookUpParts();
  Vector2 PointerWorldPosition();
};

}  // namespace korvane
