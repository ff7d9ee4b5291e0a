// Moves, scales, rotations, shakes and punches of a transform.
#include <cmath>

#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween_fixture.h"

namespace korvane {
namespace {

class TransformTweensTest : public TweenTest {
 protected:
  // The base class is built first, so the object already exists when this reference is bound.
  Transform& t = object->transform();
};

// Signed difference of two angles in degrees, in (−180, 180].
float AngleDelta(float a, float b) {
  // fmod keeps the sign of its first argument and stays within ±360, so one correction is enough:
  // for 350 and 10 it gives 340, which becomes −20. A result of exactly −180 becomes 180.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

void ExpectVectorNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(TransformTweensTest, MoveIsInTheWorldAndLocalMoveInTheParent) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetLocalPosition({5, 0, 0});
  t.SetParent(&parent->transform(), false);
  Tweens::Move(t, {10, 2, 0}, 1);
  Frames(60);
  // The world target is met through the parent at x = 5, which leaves a local x of 10 − 5 = 5.
  ExpectVectorNear(t.position(), {10, 2, 0});
  ExpectVectorNear(t.localPosition(), {5, 2, 0});
  Tweens::LocalMove(t, {1, 1, 1}, 0.5f);
  Frames(30);
  EXPECT_EQ(t.localPosition(), (Vector3{1, 1, 1}));
}

// Moves x by 1 in each frame, starting from the current position, as a second writer to the
// transform that a tween is animating.
class Pusher : public Component {
  KORVANE_COMPONENT(Pusher)
 protected:
  void Update() override {
    Vector3 p = transform().localPosition();
    transform().SetLocalPosition({p.x + 1, p.y, p.z});
  }
};

TEST_F(TransformTweensTest, AOneAxisTweenLeavesTheOtherAxesToOthers) {
  object->AddComponent<Pusher>();
  Tweens::LocalMoveY(t, 4, 1);
  Tweens::Scale(t, 3, 1);
  Frames(60);
  // x reaches 60 only if the tween writes y alone; writing back a whole position kept from the
  // start would undo the pushes.
  EXPECT_EQ(t.localPosition(), (Vector3{60, 4, 0}));
  EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
}

TEST_F(TransformTweensTest, RotationsTakeTheShortWayOrEveryDegreeAsAsked) {
  struct Case {
    // With Fast, 0 to 270 goes back by 90, so a quarter of the way is −22.5, or 337.5. Counting
    // every degree, 720 is at 180 after a quarter. A relative −360 from 30 is a full turn even
    // with Fast: 30 − 90 = −60, or 300, at the quarter.
    const char* name;
    RotateMode mode;
    bool relative;
    float startZ, endZ;
    float atQuarter, atEnd;
  } cases[] = {
      {"fast takes the short way", RotateMode::Fast, false, 0, 270, 337.5f, 270},
      {"beyond 360 counts every degree", RotateMode::FastBeyond360, false, 0, 720, 180, 0},
      {"relative adds to the start", RotateMode::Fast, true, 30, -360, 300, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two tweens on one transform would both write its rotation, so each case begins with none
    // running.
    Tweens::KillAll();
    t.SetLocalEulerAngles({0, 0, c.startZ});
    Tweens::LocalRotate(t, {0, 0, c.endZ}, 1, c.mode).SetEase(Ease::Linear).SetRelative(c.relative);
    Frames(15);
    EXPECT_NEAR(AngleDelta(t.localEulerAngles().z, c.atQuarter), 0, 0.01f);
    Frames(45);
    EXPECT_NEAR(AngleDelta(t.localEulerAngles().z, c.atEnd), 0, 0.01f);
  }
}

TEST_F(TransformTweensTest, AnEndlessRelativeSpinTurnsPast360) {
  Tweens::LocalRotate(t, {0, 0, 90}, 1).SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  // 2.5 loops of 90 degrees make 225, each loop adding to the one before.
  Frames(150);
  EXPECT_NEAR(AngleDelta(t.localEulerAngles().z, 225), 0, 0.01f);
  // World rotation through a turned parent.
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetLocalEulerAngles({0, 0, 90});
  Transform& child = GameObject::Create("child")->transform();
  child.SetParent(&parent->transform(), false);
  Tweens::Rotate(child, {0, 0, 180}, 1);
  Frames(60);
  // With the parent turned by 90, a world angle of 180 needs a local angle of only 90.
  EXPECT_NEAR(AngleDelta(child.eulerAngles().z, 180), 0, 0.01f);
  EXPECT_NEAR(AngleDelta(child.localEulerAngles().z, 90), 0, 0.01f);
}

TEST_F(TransformTweensTest, APositionShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
  const Vector3 origin{3, 7, 1};
  t.SetLocalPosition(origin);
  // A negative strength gives the same range as a positive one. The axes with strength 0 must not
  // move at all, so they are compared exactly.
  Tweens::ShakeLocalPosition(t, 1, {-30, 0, 0}, 50, 0);
  float lowest = 0, highest = 0;
  // Stops one frame short of the end, because the 60th frame puts the transform back and is
  // checked by itself below.
  for (int i = 0; i < 59; ++i) {
    Frames(1);
    Vector3 off = t.localPosition() - origin;
    EXPECT_LE(std::fabs(off.x), 30.001f);
    EXPECT_EQ(off.y, 0.0f);
    EXPECT_EQ(off.z, 0.0f);
    lowest = std::min(lowest, off.x);
    highest = std::max(highest, off.x);
  }
  // Half the strength on both sides shows real swings; a shake that hardly moved would pass the
  // limits above.
  EXPECT_LT(lowest, -15.0f);  // it swings both ways
  EXPECT_GT(highest, 15.0f);
  Frames(1);
  EXPECT_EQ(t.localPosition(), origin);
}

TEST_F(TransformTweensTest, ARotationShakeTurnsAboutItsAxesOnlyAndEndsWhereItBegan) {
  t.SetLocalEulerAngles({0, 0, 30});
  const Quaternion origin = t.localRotation();
  bool ended = false;
  Tweens::ShakeLocalRotation(t, 0.5f, {0, 0, 10}, 10, 90).OnComplete([&] { ended = true; });
  for (int i = 0; i < 29; ++i) {
    Frames(1);
    Vector3 e = t.localEulerAngles();
    EXPECT_NEAR(AngleDelta(e.x, 0), 0, 1e-3f);
    EXPECT_NEAR(AngleDelta(e.y, 0), 0, 1e-3f);
    // The strength is a limit in degrees around the starting 30, so z stays between 20 and 40.
    EXPECT_LE(std::fabs(AngleDelta(e.z, 30)), 10.01f);
  }
  Frames(1);
  EXPECT_TRUE(ended);
  // An exact comparison: a rotation rebuilt with rounding errors would fail.
  EXPECT_EQ(t.localRotation(), origin);
}

TEST_F(TransformTweensTest, APunchSwingsOutAndSettlesBackOnTheScale) {
  struct Case {
    int vibrato;
    float elasticity;
    float lowestX;  // below the resting 1 only with rebounds
  } cases[] = {{0, 1, 1}, {10, 0.5f, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vibrato);
    t.SetLocalScale({1, 1, 1});
    Tweens::PunchScale(t, {0.2f, 0.2f, 0.2f}, 0.4f, c.vibrato, c.elasticity);
    float lowest = 1, highest = 1;
    // 0.4 s are 24 frames; the last one must land exactly on the resting scale and is checked
    // after the loop.
    for (int i = 0; i < 23; ++i) {
      Frames(1);
      lowest = std::min(lowest, t.localScale().x);
      highest = std::max(highest, t.localScale().x);
    }
    EXPECT_NEAR(highest, 1.2f, 0.02f);
    EXPECT_NEAR(lowest, c.lowestX, 0.02f);
    Frames(1);
    EXPECT_EQ(t.localScale(), (Vector3{1, 1, 1}));
  }
}

TEST_F(TransformTweensTest, AnimatedTargetsCannotBeSwappedAndBadShakeSettingsAreReported) {
  LogCapture log;
  GameObject* other = GameObject::Create("other");
  Tweens::Move(t, {1, 0, 0}, 1).SetTarget(*other);
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot be changed"), 1);
  // Two bad settings in one call are each reported, so the first does not hide the second.
  Tweens::ShakeLocalPosition(t, 1, {1, 1, 1}, -3, 400);
  Tweens::PunchScale(t, {1, 1, 1}, 1, 10, 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "vibrato"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "randomness"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "elasticity"), 1);
  Frames(60);
  EXPECT_EQ(Tweens::KillTarget(*other), 0);
}

}  // namespace
}  // namespace korvane
