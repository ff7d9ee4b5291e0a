// Invocations by name, routines and the clocks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace korvane {
namespace {

// Notes the game time of each call. Only methods listed in KORVANE_METHODS can be invoked by name,
// here fireBalls and cancelSelf.
class Firing : public Component {
  KORVANE_COMPONENT(Firing)
  KORVANE_METHODS(Firing, KORVANE_METHOD(Firing, fireBalls), KORVANE_METHOD(Firing, cancelSelf))
 public:
  std::vector<float> firedAt;
  void fireBalls() { firedAt.push_back(Time::time()); }
  void cancelSelf() {
    firedAt.push_back(Time::time());
    CancelInvoke("cancelSelf");
  }
};

class TimingTest : public ::testing::Test {
 protected:
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Must stay above f: members are initialized in declaration order, and f's initializer creates
  // an object that needs the engine.
  Engine engine;
  Firing* f = GameObject::Create("gun")->AddComponent<Firing>();
};

TEST_F(TimingTest, InvokeRunsOnceAfterItsDelayInGameTime) {
  f->Invoke("fireBalls", 0.25f);
  EXPECT_TRUE(f->IsInvoking("fireBalls"));
  // Two frames reach 0.2 s, short of 0.25. The third reaches 0.3, and that frame time is what the
  // call records.
  Frames(2);
  EXPECT_TRUE(f->firedAt.empty());
  Frames(1);
  ASSERT_EQ(f->firedAt.size(), 1u);
  EXPECT_NEAR(f->firedAt[0], 0.3f, 1e-5);
  EXPECT_FALSE(f->IsInvoking("fireBalls"));
  Frames(5);
  EXPECT_EQ(f->firedAt.size(), 1u);
}

TEST_F(TimingTest, InvokeRepeatingKeepsItsRateAndStopsWhenCancelled) {
  f->InvokeRepeating("fireBalls", 0, 0.2f);
  Frames(10);  // 1 s of game time: at 0, 0.2, ..., 1.0
  EXPECT_EQ(f->firedAt.size(), 6u);
  f->CancelInvoke("fireBalls");
  // Without a name, IsInvoking asks about any pending invocation.
  EXPECT_FALSE(f->IsInvoking());
  Frames(5);
  EXPECT_EQ(f->firedAt.size(), 6u);
}

TEST_F(TimingTest, ScaledTimeSlowsInvocationsAndZeroStopsThem) {
  Time::SetTimeScale(0.5f);
  f->Invoke("fireBalls", 0.2f);
  Frames(3);  // 0.15 s of game time
  EXPECT_TRUE(f->firedAt.empty());
  Time::SetTimeScale(0);
  Frames(10);
  EXPECT_TRUE(f->firedAt.empty());
  Time::SetTimeScale(1);
  // Adds 0.1 s to the 0.15 s gathered so far, which passes the 0.2 s delay. The ten frames at
  // scale zero added nothing.
  Frames(1);
  EXPECT_EQ(f->firedAt.size(), 1u);
}

TEST_F(TimingTest, AnInvocationCanCancelItselfAndDiesWithItsComponent) {
  f->InvokeRepeating("cancelSelf", 0.1f, 0.1f);
  Frames(5);
  EXPECT_EQ(f->firedAt.size(), 1u);

  f->InvokeRepeating("fireBalls", 0.1f, 0.1f);
  // f dangles once the object is destroyed, so only the Ref may be asked afterwards.
  Ref<Firing> ref = f;
  Destroy(f->gameObject());
  Frames(5);  // would crash or fire if the entry outlived its component
  EXPECT_FALSE(ref);
}

TEST_F(TimingTest, UnknownNamesLogOneWarning) {
  LogCapture log;
  f->Invoke("fireBallz", 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Firing.fireBallz"), 1);
  EXPECT_FALSE(f->IsInvoking());
}

TEST_F(TimingTest, ClocksCapTheFrameAndCountPhysicsSteps) {
  class Stepper : public Component {
    KORVANE_COMPONENT(Stepper)
   public:
    int steps = 0;
    float stepDelta = 0;

   protected:
    void FixedUpdate() override {
      ++steps;
      stepDelta = Time::deltaTime();
    }
  };
  Stepper* s = GameObject::Create("s")->AddComponent<Stepper>();
  Time::SetMaximumDeltaTime(0.1f);
  engine.Frame(1.0f);  // a hitch: game time advances by the cap only
  EXPECT_NEAR(Time::time(), 0.1f, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-6);
  // The capped 0.1 s holds five fixed steps of 0.02 s; the uncapped second would have held fifty.
  EXPECT_EQ(s->steps, 5);
  EXPECT_FLOAT_EQ(s->stepDelta, 0.02f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);  // outside the step it is the frame's
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 150);
  EXPECT_EQ(s->steps, 6);  // 0.02 s more: one step
  EXPECT_EQ(Time::frameCount(), 4);
}

// Keeps a reference to the caller's vector across its waits, so the vector must outlive the
// routine. Each entry is the game time at which one stretch of the routine ran.
Routine Blink(std::vector<float>& at) {
  at.push_back(Time::time());
  co_await NextFrame{};
  at.push_back(Time::time());
  co_await WaitForSeconds{0.5f};
  at.push_back(Time::time());
  co_await WaitForSecondsRealtime{0.2f};
  at.push_back(Time::time());
}

TEST_F(TimingTest, RoutinesWaitForFramesAndSeconds) {
  std::vector<float> at;
  f->StartCoroutine(Blink(at));
  ASSERT_EQ(at.size(), 1u);  // ran at once up to its first wait
  Frames(1);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[1], 0.1f, 1e-5);
  // The half second counts from the resume at 0.1 s, so it is due at 0.6 s. These four frames only
  // reach 0.5 s.
  Frames(4);
  EXPECT_EQ(at.size(), 2u);
  Frames(1);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[2], 0.6f, 1e-5);
  Time::SetTimeScale(0);  // realtime waits go on while game time stands still
  // Two frames of 0.1 s make up the 0.2 s of real time, while the recorded game time stays at 0.6
  // s.
  Frames(2);
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(at[3], 0.6f, 1e-5);
}

// Counts its resumes once the flag is set, then one per frame without end, so only its object can
// stop it. Both references must outlive the routine.
Routine Until(bool& flag, int& resumed) {
  co_await WaitUntil{[&flag] { return flag; }};
  ++resumed;
  for (;;) {
    co_await NextFrame{};
    ++resumed;
  }
}

TEST_F(TimingTest, RoutinesWaitForAConditionAndStopWithTheirObject) {
  bool flag = false;
  int resumed = 0;
  f->StartCoroutine(Until(flag, resumed));
  Frames(3);
  EXPECT_EQ(resumed, 0);
  flag = true;
  Frames(1);
  EXPECT_EQ(resumed, 1);
  // The loop adds one per frame: 1 + 2 = 3.
  Frames(2);
  EXPECT_EQ(resumed, 3);
  f->gameObject()->SetActive(false);  // switching off stops routines for good
  f->gameObject()->SetActive(true);
  Frames(3);
  EXPECT_EQ(resumed, 3);

  f->StartCoroutine(Until(flag, resumed));
  // The flag is already true, so the new routine passes its condition inside StartCoroutine and
  // counts once before any frame runs.
  EXPECT_EQ(resumed, 1 + 3);
  Destroy(f->gameObject());
  Frames(3);
  EXPECT_EQ(resumed, 4);
}

}  // namespace
}  // namespace korvane
