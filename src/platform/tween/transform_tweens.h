#pragma once
// Tweens of a scene object's transform; each is tied to the object (it stops once the object
// is destroyed, and Tweens::KillTarget of the object or its transform finds it). Angles are
// Euler angles in degrees.
#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace korvane {

class Transform;

// Fast turns the shortest way to the end rotation. FastBeyond360 turns through every degree
// from the start angles to the end angles (720 about z is two turns). A relative rotation
// (SetRelative) always counts every degree, so it can add up past 360.
enum class RotateMode : unsigned char { Fast, FastBeyond360 };

namespace Tweens {

Tween Move(Transform& t, Vector3 end, float duration);  // world position
Tween MoveX(Transform& t, float end, float duration);    // one axis; the others stay free
Tween MoveY(Transform& t, float end, float duration);
Tween MoveZ(Transform& t, float end, float duration);
Tween LocalMove(Transform& t, Vector3 end, float duration);
Tween LocalMoveX(Transform& t, float end, float duration);
Tween LocalMoveY(Transform& t, float end, float duration);
Tween LocalMoveZ(Transform& t, float end, float duration);
Tween Scale(Transform& t, Vector3 end, float duration);  // local scale
Tween Scale(Transform& t, float end, float duration);    // all three axes
Tween Rotate(Transform& t, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& t, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);

// Shakes and punches end exactly on the value they began from; they play linearly (the
// vibration has its own shape, see vibration.h). Vibrato is vibrations per second.
Tween ShakeLocalPosition(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                         bool fadeOut = true);
Tween ShakeLocalRotation(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                         bool fadeOut = true);
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

}  // namespace Tweens
}  // namespace korvane
