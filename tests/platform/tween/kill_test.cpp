// Ending tweens: by id, by target, with or without completing, from inside callbacks, when the
// target is destroyed, across scene loads; handles kept after the end.
#include <string>
#include <vector>

#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween_fixture.h"
#include "platform/tween/wait_for_completion.h"

namespace korvane {
namespace {

// The callbacks append to one shared list, so a test can check their order as well as their
// number.
class KillTest : public TweenTest {
 protected:
  // Linear easing makes the value follow elapsed time directly, so half the duration gives half
  // the end value.
  Tween Watched(float end, float duration) {
    return FloatTween(end, duration)
        .SetEase(Ease::Linear)
        .OnComplete([this] { calls.push_back("complete"); })
        .OnKill([this] { calls.push_back("kill"); });
  }
  std::vector<std::string> calls;
};

TEST_F(KillTest, KillByIdWithoutCompletingStopsWhereItIsAndFiresOnlyOnKill) {
  Watched(1, 1).SetId("StartAnim");
  Frames(30);
  EXPECT_TRUE(Tweens::IsTweening("StartAnim"));
  EXPECT_EQ(Tweens::Kill("StartAnim"), 1);
  EXPECT_FALSE(Tweens::IsTweening("StartAnim"));
  EXPECT_NEAR(holder->value, 0.5f, 1e-4f);
  Frames(60);
  EXPECT_NEAR(holder->value, 0.5f, 1e-4f);
  EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
  // The id went with the tween: a second kill finds nothing and counts 0.
  EXPECT_EQ(Tweens::Kill("StartAnim"), 0);
}

TEST_F(KillTest, KillWithCompleteJumpsToTheEndAndFiresCompleteThenKill) {
  // Three yoyo loops run 0 to 1, back to 0, then to 1 again, so the end is 1. With an even number
  // of loops it would be 0.
  Watched(1, 1).SetLoops(3, LoopType::Yoyo).SetId("a");
  Frames(30);
  EXPECT_EQ(Tweens::Kill("a", true), 1);
  EXPECT_EQ(holder->value, 1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(KillTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
  // Each incremental loop starts where the last one ended: after 150 frames, 2.5 seconds, the
  // value is 2.5 and the third loop ends at 3.
  Watched(1, 1).SetLoops(-1, LoopType::Incremental).SetId("a");
  Frames(150);  // in the third loop
  Tweens::Kill("a", true);
  EXPECT_EQ(holder->value, 3.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(KillTest, CompletingASequenceRunsItsRemainingStepsInOrderOnce) {
  std::vector<int> steps;
  Tweens::Sequence()
      .AppendCallback([&] { steps.push_back(1); })
      .Append(FloatTween(1, 1))
      .AppendCallback([&] { steps.push_back(2); })
      .AppendInterval(5)
      .AppendCallback([&] { steps.push_back(3); })
      .SetId("seq");
  // Only the first callback has run by now; the kill has to run the other two, skipping the rest
  // of the tween and the five-second interval.
  Frames(10);
  Tweens::Kill("seq", true);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(holder->value, 1.0f);
  // Ten seconds, longer than the whole sequence, would show a step running a second time.
  Frames(600);
  EXPECT_EQ(steps.size(), 3u);
}

TEST_F(KillTest, KillTargetStopsTheTweensOfThatObjectOnly) {
  GameObject* other = GameObject::Create("other");
  Tweens::LocalMove(object->transform(), {1, 0, 0}, 1);
  Tweens::Scale(object->transform(), 2, 1);
  Tween kept = Tweens::LocalMove(other->transform(), {1, 0, 0}, 1);
  // The nested rotation has not started yet, but its target still ties the whole sequence to the
  // object.
  Sequence holding = Tweens::Sequence().AppendInterval(0.5f).Append(Tweens::LocalRotate(object->transform(), {0, 0, 90}, 1));
  Sequence waits = Tweens::Sequence().AppendInterval(0.5f).AppendCallback([] {});
  Frames(10);
  // The move, the scale and the sequence holding the rotation; that sequence counts once.
  EXPECT_EQ(Tweens::KillTarget(object->transform()), 3);
  EXPECT_TRUE(kept.IsActive());
  EXPECT_FALSE(holding.IsActive());
  // A sequence of intervals and callbacks has no target, so no target kill reaches it.
  EXPECT_TRUE(waits.IsActive());
  EXPECT_EQ(Tweens::KillTarget(*other, true), 1);  // the game object or its transform: one target
  EXPECT_EQ(other->transform().localPosition(), (Vector3{1, 0, 0}));
  // A field tween is tied to its component, which KillTarget of the component finds.
  FloatTween(1, 1);
  EXPECT_EQ(Tweens::KillTarget(*holder), 1);
}

TEST_F(KillTest, CallbacksMayKillTheirOwnTweenOrOthers) {
  float other = 0;
  Tween victim = Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1).SetId("victim");
  int updates = 0;
  Tween self = FloatTween(1, 1).OnUpdate([&] {
    // The counter goes up before the kills, so a repeated update call during completion would show
    // as a fourth update.
    if (++updates == 3) {
      Tweens::Kill("victim");
      Tweens::Kill("self", true);  // completes from inside its own update
    }
  });
  self.SetId("self");
  Frames(10);
  EXPECT_EQ(updates, 3);  // the completion inside the third update does not call it again
  EXPECT_EQ(holder->value, 1.0f);
  EXPECT_FALSE(victim.IsActive());
  // The victim may have moved before it was killed, so its value is compared with itself later
  // rather than with a fixed number.
  float frozen = other;
  Frames(10);
  EXPECT_EQ(other, frozen);

  // A sequence killed by one of its own callbacks runs nothing after it.
  std::vector<int> steps;
  Tweens::Sequence()
      .AppendCallback([&] { steps.push_back(1); })
      .AppendCallback([&] {
        steps.push_back(2);
        Tweens::Kill("seq");
      })
      .AppendCallback([&] { steps.push_back(3); })
      .SetId("seq");
  Frames(1);
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST_F(KillTest, RestartingATweenUnderTheSameIdFromItsOwnCallbackWorks) {
  // The pattern "kill the old one, start a new one" from inside the old one's callback.
  int starts = 0;
  // A std::function, because the lambda has to call itself by name. The tween callbacks hold it by
  // reference, so it must outlive the frames run below.
  std::function<void()> start = [&] {
    ++starts;
    // On the first call there is nothing to kill. Later calls kill the very tween whose callback
    // is running, then reuse its id.
    Tweens::Kill("loop");
    FloatTween(1, 0.1f).SetId("loop").OnStepComplete([&] {
      if (starts < 5) start();
    });
  };
  start();
  // Five tweens of 0.1 seconds take about 30 frames, so 60 leave time for an unwanted sixth start.
  Frames(60);
  EXPECT_EQ(starts, 5);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(KillTest, ADestroyedTargetStopsItsTweensWithoutTouchingThem) {
  GameObject* ball = GameObject::Create("ball");
  auto* h = ball->AddComponent<Holder>();
  bool killed = false, completed = false;
  Tweens::Field(*h, h->value, 1.0f, 1).OnKill([&] { killed = true; }).OnComplete([&] { completed = true; });
  // Endless, so only the loss of its target can end it.
  Tween move = Tweens::Move(ball->transform(), {5, 5, 0}, 1).SetLoops(-1);
  Frames(10);
  engine.Destroy(ball);
  Frames(1);  // the object is freed at the end of this frame
  Frames(60);  // the sanitizer build catches any write into the freed object
  // Losing the target counts as a kill, not a completion.
  EXPECT_TRUE(killed);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(KillTest, AHandleKeptAfterItsTweenEndedStaysEndedWhenTheSlotIsReused) {
  Tween old = FloatTween(1, 0.1f);
  Frames(10);
  EXPECT_FALSE(old.IsActive());
  Tween fresh = FloatTween(0, 1).SetId("fresh");  // reuses the freed slot
  // Both handles carry the same index, so the index alone cannot tell the ended tween from the new
  // one.
  EXPECT_EQ(fresh.index, old.index);
  old.Kill();
  // Calls on an ended handle do nothing but still chain; acting on the slot would rename the fresh
  // tween to "stale".
  old.SetId("stale").SetLoops(5);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_TRUE(Tweens::IsTweening("fresh"));
  EXPECT_FALSE(Tweens::IsTweening("stale"));
  // A default handle never referred to a tween and reads as ended.
  EXPECT_FALSE(TweenHandle{}.IsActive());
}

TEST_F(KillTest, TweensLiveOnAcrossASceneLoadUnlessTheirTargetGoes) {
  engine.RegisterScene("main", [] { GameObject::Create("rebuilt"); });
  int ticks = 0;
  Tweens::Sequence().AppendInterval(0.5f).AppendCallback([&] { ++ticks; }).SetLoops(-1).SetId("TimeSpentInGame");
  // Five seconds outlast the two seconds run here, so if it is inactive at the end, the scene load
  // stopped it.
  Tween onSceneObject = Tweens::LocalMove(object->transform(), {1, 1, 0}, 5);
  Frames(40);
  engine.LoadScene("main");
  Frames(80);
  // 40 + 80 frames are two seconds, or four loops of 0.5 seconds: the load neither restarts nor
  // pauses the sequence.
  EXPECT_EQ(ticks, 4);
  EXPECT_TRUE(Tweens::IsTweening("TimeSpentInGame"));
  EXPECT_FALSE(onSceneObject.IsActive());
}

// The first engine is destroyed at the end of the inner block, with its sequence still running,
// before the second is attached.
TEST(AttachTest, ANewEngineStartsWithNoTweensAndTheOldOnesEndWithoutCallbacks) {
  bool called = false;
  {
    Engine first;
    Tweens::Attach(first);
    Tweens::Sequence().AppendInterval(1).OnKill([&] { called = true; }).OnComplete([&] { called = true; });
    first.Frame(0.1f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
  }
  Engine second;
  Tweens::Attach(second);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // Two seconds would complete the one-second sequence if it had survived into this engine.
  second.Frame(2);
  EXPECT_FALSE(called);
}

// The stage shows how far the routine has come: 1 while it waits, 2 once it has resumed.
class Waiter : public Component {
  KORVANE_COMPONENT(Waiter)
 public:
  int stage = 0;
  Tween tween;
  Routine Run() {
    stage = 1;
    co_await WaitForCompletion(tween);
    stage = 2;
  }
};

TEST_F(KillTest, ARoutineWaitsForATweenToCompleteOrBeKilled) {
  // The same wait is tried with a natural end and with a kill; each pass adds its own component,
  // so stages start at 0.
  for (bool kill : {false, true}) {
    auto* w = object->AddComponent<Waiter>();
    w->tween = FloatTween(1, 0.5f);
    w->StartCoroutine(w->Run());
    Frames(10);
    EXPECT_EQ(w->stage, 1);
    if (kill) w->tween.Kill();
    else Frames(20);  // the tween ends in the 30th frame
    // The tween has ended, but the routine resumes only in the next frame.
    EXPECT_EQ(w->stage, 1);
    Frames(1);
    EXPECT_EQ(w->stage, 2);
  }
}

}  // namespace
}  // namespace korvane
