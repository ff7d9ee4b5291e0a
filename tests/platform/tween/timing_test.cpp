// When a tween starts, how it advances in each update kind, delays and the time scale.
#include <vector>

#include "platform/tween/tween_fixture.h"

namespace korvane {
namespace {

using TimingTest = TweenTest;

TEST_F(TimingTest, OneSecondTweenEndsOnTheFrameThatReachesOneSecond) {
  for (int hz : {30, 50, 60}) {
    SCOPED_TRACE(hz);
    holder->value = 0;
    bool completed = false;
    Tween t = FloatTween(1, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Frames(hz - 1, 1.0f / static_cast<float>(hz));
    EXPECT_NEAR(holder->value, static_cast<float>(hz - 1) / static_cast<float>(hz), 1e-4f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(completed);
    Frames(1, 1.0f / static_cast<float>(hz));
    EXPECT_EQ(holder->value, 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(t.IsActive());
  }
}

// Makes a tween in its first Update, as game code does.
class Starter : public Component {
  KORVANE_COMPONENT(Starter)
 public:
  float value = 5;
  bool started = false;
  std::vector<float> seen;  // after each frame's tweens

 protected:
  void Update() override {
    if (!made) Tweens::Field(*this, value, 10.0f, 1).SetEase(Ease::Linear).OnStart([this] { started = true; });
    made = true;
  }
  void LateUpdate() override { seen.push_back(value); }
  bool made = false;
};

TEST_F(TimingTest, TweenMadeDuringAFrameShowsItsStartValueThatFrameAndEndsOneSecondLater) {
  auto* s = object->AddComponent<Starter>();
  Frames(1);
  EXPECT_TRUE(s->started);
  EXPECT_EQ(s->seen.back(), 5.0f);
  Frames(59);
  EXPECT_LT(s->seen.back(), 10.0f);
  Frames(1);
  EXPECT_EQ(s->seen.back(), 10.0f);
}

TEST_F(TimingTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  bool started = false;
  FloatTween(1, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { started = true; });
  Frames(29);
  EXPECT_FALSE(started);
  holder->value = 0.5f;  // changed during the delay: the tween starts from here
  Frames(1);
  EXPECT_TRUE(started);
  EXPECT_EQ(holder->value, 0.5f);
  Frames(30);
  EXPECT_NEAR(holder->value, 0.75f, 1e-4f);
  Frames(30);
  EXPECT_EQ(holder->value, 1.0f);
}

// Records the value in LateUpdate, then overwrites it.
class LateWriter : public Component {
  KORVANE_COMPONENT(LateWriter)
 public:
  Holder* holder = nullptr;
  float seen = 0;

 protected:
  void LateUpdate() override {
    seen = holder->value;
    holder->value = -1;
  }
};

TEST_F(TimingTest, LateTweensRunAfterLateUpdateAndNormalOnesBefore) {
  auto* w = object->AddComponent<LateWriter>();
  w->holder = holder;
  auto fromZero = [](UpdateType type, float* value) {
    return Tweens::To([] { return 0.0f; }, [value](float v) { *value = v; }, 1.0f, 1).SetEase(Ease::Linear).SetUpdate(type);
  };
  Tween late = fromZero(UpdateType::Late, &holder->value);
  Frames(30);
  EXPECT_NEAR(holder->value, 30.0f / 60, 1e-4f);  // written after LateUpdate's −1
  EXPECT_NEAR(w->seen, 29.0f / 60, 1e-4f);         // LateUpdate saw the previous frame's value

  late.Kill();
  fromZero(UpdateType::Normal, &holder->value);
  Frames(30);
  EXPECT_EQ(holder->value, -1.0f);               // LateUpdate wrote last
  EXPECT_NEAR(w->seen, 30.0f / 60, 1e-4f);       // and saw this frame's value
}

TEST_F(TimingTest, FixedTweensAdvanceByTheStepInEachPhysicsStep) {
  int updates = 0;
  FloatTween(1, 1).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed).OnUpdate([&] { ++updates; });
  Frames(1, 0.1f);  // five steps of 0.02
  EXPECT_EQ(updates, 5);
  EXPECT_NEAR(holder->value, 0.1f, 1e-5f);
  Frames(1, 0.01f);  // no step in this frame
  EXPECT_EQ(updates, 5);
  Frames(9, 0.1f);
  EXPECT_EQ(holder->value, 1.0f);
  EXPECT_EQ(updates, 50);
}

TEST_F(TimingTest, TimeScaleSlowsScaledTweensOnly) {
  Time::SetTimeScale(0.5f);
  float unscaled = 0;
  FloatTween(1, 1).SetEase(Ease::Linear);
  Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1).SetEase(Ease::Linear).SetUpdate(
      UpdateType::Normal, true);
  Frames(60);
  EXPECT_NEAR(holder->value, 0.5f, 1e-4f);
  EXPECT_EQ(unscaled, 1.0f);

  Time::SetTimeScale(0);
  float realtimeFixed = 0;
  Tweens::To([&] { return realtimeFixed; }, [&](float v) { realtimeFixed = v; }, 1.0f, 1).SetUpdate(UpdateType::Fixed,
                                                                                                     true);
  Frames(60);
  EXPECT_NEAR(holder->value, 0.5f, 1e-4f);  // frozen
  EXPECT_EQ(realtimeFixed, 0.0f);           // no physics step runs at time scale 0

  Time::SetTimeScale(2);
  Frames(15);  // 0.25 s of real time: 25 steps of 0.02 s of game time, each 0.01 s of real time
  EXPECT_NEAR(realtimeFixed, EaseValue(kDefaultEase, 0.25f), 0.02f);
}

TEST_F(TimingTest, BadDurationsAndDelaysAreReportedAndPlayAsZero) {
  LogCapture log;
  bool done = false;
  FloatTween(1, -2).SetDelay(-1).OnComplete([&] { done = true; });
  EXPECT_EQ(log.Count(LogLevel::Error, "duration"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "delay"), 1);
  Frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(holder->value, 1.0f);
}

TEST_F(TimingTest, SettingsThatFixTheTimingAreRefusedOnceTheTweenHasBegun) {
  Tween t = FloatTween(1, 1).SetEase(Ease::Linear);
  Frames(1);
  LogCapture log;
  t.SetDelay(5).SetRelative();
  EXPECT_EQ(log.Count(LogLevel::Error, "before a tween plays"), 2);
  Frames(59);
  EXPECT_EQ(holder->value, 1.0f);
}

}  // namespace
}  // namespace korvane
