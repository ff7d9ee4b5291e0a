/*
 * Makes the tweens that move, scale, turn, shake and punch a scene object's transform. Each public
 * function packs its arguments into a plug, a small struct stored with the tween, and ties the
 * tween to the object that owns the transform. The plug's Begin reads the start value when the
 * tween first plays, not when it is made, and Apply then computes each step from that stored start
 * and writes it to the transform. Shakes and punches check their settings first and replace the
 * default ease with a linear one.
 */
#include "platform/tween/transform_tweens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/tween/tween_node.h"
#include "platform/tween/vibration.h"

namespace korvane {

using tween_detail::MakeTween;
using tween_detail::Node;
using tween_detail::TargetOf;

namespace {

// The target of these plugs is always the scene object they were made for.
Transform& TransformOf(Object* target) { return static_cast<GameObject*>(target)->transform(); }

enum class Place : unsigned char { Position, LocalPosition, LocalScale };
// One bit per axis, so that a plug can tell which components it owns.
constexpr unsigned char kX = 1, kY = 2, kZ = 4, kAllAxes = 7;

Vector3 Read(const Transform& t, Place p) {
  switch (p) {
    case Place::Position: return t.position();
    case Place::LocalPosition: return t.localPosition();
    case Place::LocalScale: return t.localScale();
  }
  return {};
}

void Write(Transform& t, Place p, Vector3 v) {
  switch (p) {
    case Place::Position: t.SetPosition(v); break;
    case Place::LocalPosition: t.SetLocalPosition(v); break;
    case Place::LocalScale: t.SetLocalScale(v); break;
  }
}

// Takes the chosen axes from v and the others from base: (1, 2, 3) with v = (9, 0, 0) and kX gives
// (9, 2, 3).
Vector3 WithAxes(Vector3 base, Vector3 v, unsigned char axes) {
  if (axes & kX) base.x = v.x;
  if (axes & kY) base.y = v.y;
  if (axes & kZ) base.z = v.z;
  return base;
}

// The fields without defaults come first and are filled in order by MakeTween's arguments, so
// reordering them means changing VectorTween as well. Begin sets from and to.
struct VectorPlug {
  Vector3 end;
  Place place;
  unsigned char axes;
  Vector3 from{}, to{};
  void Begin(const Node& n, Object* target) {
    from = Read(TransformOf(target), place);
    // MoveX to 5 from (1, 2, 3) ends at (5, 2, 3), or at (6, 2, 3) when relative. The axes not
    // chosen get no change either way.
    to = n.relative ? from + WithAxes({}, end, axes) : WithAxes(from, end, axes);
  }
  void Apply(Object* target, float eased, float loop) {
    Transform& t = TransformOf(target);
    // Incremental loops run past the end in whole steps: from 0 to 4, loop offset 1 and eased 0.5
    // give p = 1.5 and the value 6. At p = 1 the stored end is used, because from + (to - from)
    // can miss it by a rounding error.
    float p = eased + loop;
    Vector3 v = p == 1 ? to : from + (to - from) * p;
    // A one-axis tween leaves the other axes to whoever else moves them.
    Write(t, place, axes == kAllAxes ? v : WithAxes(Read(t, place), v, axes));
  }
};

// Turns from a to b at a constant rate for unit quaternions. A t above 1, from an ease that
// overshoots, carries the turn on past b.
Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  if (t <= 0) return a;
  if (t == 1) return b;
  // The dot product is the cosine of half the angle between the two rotations. q and -q are the
  // same rotation, so a negative dot means that flipping b gives the shorter path.
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = dot < 0 ? -1.0f : 1.0f;  // the shorter way round
  dot *= sign;
  float wa, wb;
  // Below about 3.6 degrees of turn, sin(theta) is close to 0 and the division loses precision, so
  // the weights become linear. This branch also keeps a dot rounded to just above 1 away from
  // acos, which would return NaN.
  if (dot > 0.9995f) {
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(dot), s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  wb *= sign;
  Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  // The linear weights give a result slightly shorter than unit length, so it is scaled back to a
  // valid rotation.
  float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

// Works in one of two ways, chosen in Begin: between two quaternions by the shorter way, or by
// adding up Euler angles so that full turns are kept.
struct RotationPlug {
  Vector3 end;
  bool local;
  RotateMode mode;
  bool byAngles = false;
  bool aboutZ = false;  // the usual spin of the play field: the same result, one sine and cosine
  Quaternion from{}, to{};
  Vector3 fromAngles{}, turn{};
  void Begin(const Node& n, Object* target) {
    Transform& t = TransformOf(target);
    from = local ? t.localRotation() : t.rotation();
    byAngles = n.relative || mode == RotateMode::FastBeyond360;
    if (byAngles) {
      fromAngles = from.EulerAngles();
      // From 90 about z, an end of 720 gives a turn of 630, while a relative end of 90 gives a
      // turn of 90.
      turn = n.relative ? end : end - fromAngles;
      // Apply only scales turn, so x and y that are exactly 0 here stay 0 for the whole tween and
      // the choice can be made once.
      aboutZ = fromAngles.x == 0 && fromAngles.y == 0 && turn.x == 0 && turn.y == 0;
    } else {
      to = Quaternion::Euler(end);
    }
  }
  static Quaternion ByAngles(Vector3 angles, bool aboutZ) {
    return aboutZ ? Quaternion::AngleAxis(angles.z, {0, 0, 1}) : Quaternion::Euler(angles);
  }
  void Apply(Object* target, float eased, float loop) {
    // Only the angle path adds finished loops: from 0 with a turn of 90, loop offset 2 and eased
    // 0.5 give 225 degrees.
    Quaternion q = byAngles ? ByAngles(fromAngles + turn * (eased + loop), aboutZ) : Slerp(from, to, eased);
    Transform& t = TransformOf(target);
    if (local) t.SetLocalRotation(q);
    else t.SetRotation(q);
  }
};

// Keeps the pose from the start and applies each offset to that, not to the current pose, so
// offsets do not pile up from step to step.
struct ShakePlug {
  ShakeShape shape;
  bool rotation;
  Vector3 position{};
  Quaternion turn{};
  void Begin(const Node&, Object* target) {
    Transform& t = TransformOf(target);
    // Replaces the 0 that Shake put in, so each shake draws its own pattern when it begins.
    shape.seed = Random::Bits();
    position = t.localPosition();
    turn = t.localRotation();
  }
  void Apply(Object* target, float eased, float) {
    Transform& t = TransformOf(target);
    Vector3 offset = ShakeOffset(shape, eased);
    // With no offset the stored rotation is written back untouched, so the shake can end exactly
    // where it began, free of rounding from a multiplication.
    if (rotation) t.SetLocalRotation(offset == Vector3{} ? turn : turn * Quaternion::Euler(offset));
    else t.SetLocalPosition(position + offset);
  }
};

// Adds the punch to the scale read at the start, so the offset at each step stands alone and does
// not build on the last one.
struct PunchPlug {
  PunchShape shape;
  Vector3 scale{};
  void Begin(const Node&, Object* target) { scale = TransformOf(target).localScale(); }
  void Apply(Object* target, float eased, float) { TransformOf(target).SetLocalScale(scale + PunchOffset(shape, eased)); }
};

Tween VectorTween(Transform& t, Vector3 end, float duration, Place place, unsigned char axes) {
  return MakeTween<VectorPlug>(TargetOf(t), duration, end, place, axes);
}

// The plug takes local before mode, the reverse of this function's parameters.
Tween RotationTween(Transform& t, Vector3 end, float duration, RotateMode mode, bool local) {
  return MakeTween<RotationPlug>(TargetOf(t), duration, end, local, mode);
}

// Bad vibration settings are reported and brought into range.
float Checked(float value, float lo, float hi, const char* what) {
  // NaN fails both comparisons and so is reported too. Clamping cannot bring it into range, so it
  // becomes lo; a vibrato of 2000 becomes 1000.
  if (value >= lo && value <= hi) return value;
  char text[128];
  std::snprintf(text, sizeof text, "tween: %s must be in [%g, %g]; got %g", what, static_cast<double>(lo),
                static_cast<double>(hi), static_cast<double>(value));
  Log::Error(text);
  return std::isnan(value) ? lo : Mathf::Clamp(value, lo, hi);
}

int Vibrations(int vibrato, float duration) {
  return VibrationCount(static_cast<int>(Checked(static_cast<float>(vibrato), 0, 1000, "vibrato")), duration);
}

Tween Shake(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut, bool rotation) {
  // At least one vibration is kept, even for a vibrato of 0. The last 0 is the seed, which Begin
  // fills in.
  ShakeShape shape{strength, std::max(1, Vibrations(vibrato, duration)), Checked(randomness, 0, 180, "randomness"),
                   fadeOut, 0};
  // The default OutQuad would already be at 0.75 of the shake halfway through its time, squeezing
  // the vibrations towards the start.
  return MakeTween<ShakePlug>(TargetOf(t), duration, shape, rotation).SetEase(Ease::Linear);
}

}  // namespace

namespace Tweens {

Tween Move(Transform& t, Vector3 end, float d) { return VectorTween(t, end, d, Place::Position, kAllAxes); }
// The zeros in the one-axis versions are never written, since the axis mask leaves those
// components out.
Tween MoveX(Transform& t, float end, float d) { return VectorTween(t, {end, 0, 0}, d, Place::Position, kX); }
Tween MoveY(Transform& t, float end, float d) { return VectorTween(t, {0, end, 0}, d, Place::Position, kY); }
Tween MoveZ(Transform& t, float end, float d) { return VectorTween(t, {0, 0, end}, d, Place::Position, kZ); }
Tween LocalMove(Transform& t, Vector3 end, float d) { return VectorTween(t, end, d, Place::LocalPosition, kAllAxes); }
Tween LocalMoveX(Transform& t, float end, float d) { return VectorTween(t, {end, 0, 0}, d, Place::LocalPosition, kX); }
Tween LocalMoveY(Transform& t, float end, float d) { return VectorTween(t, {0, end, 0}, d, Place::LocalPosition, kY); }
Tween LocalMoveZ(Transform& t, float end, float d) { return VectorTween(t, {0, 0, end}, d, Place::LocalPosition, kZ); }
Tween Scale(Transform& t, Vector3 end, float d) { return VectorTween(t, end, d, Place::LocalScale, kAllAxes); }
Tween Scale(Transform& t, float end, float d) { return VectorTween(t, {end, end, end}, d, Place::LocalScale, kAllAxes); }
Tween Rotate(Transform& t, Vector3 end, float d, RotateMode mode) { return RotationTween(t, end, d, mode, false); }
Tween LocalRotate(Transform& t, Vector3 end, float d, RotateMode mode) { return RotationTween(t, end, d, mode, true); }

Tween ShakeLocalPosition(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, duration, strength, vibrato, randomness, fadeOut, false);
}

Tween ShakeLocalRotation(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, duration, strength, vibrato, randomness, fadeOut, true);
}

Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  // Elasticity outside [0, 1] is reported and clamped before it reaches the punch shape.
  PunchShape shape{punch, Vibrations(vibrato, duration), Checked(elasticity, 0, 1, "elasticity")};
  return MakeTween<PunchPlug>(TargetOf(t), duration, shape).SetEase(Ease::Linear);
}

}  // namespace Tweens
}  // namespace korvane
