// Sequences: the timeline, callbacks in order, nesting, loops and what they refuse.
#include <array>
#include <string>
#include <vector>

#include "platform/tween/tween_fixture.h"

namespace korvane {
namespace {

// Tweens and callbacks write to one log, each entry being a name and the game time in hundredths
// of a second. Comparing the whole log checks the order and the timing together.
class SequenceTest : public TweenTest {
 protected:
  // A 0 → 1 linear tween of its own value that logs when it starts and ends.
  Tween Logged(const char* name, float* value, float duration) {
    // The lambdas keep the pointer, not the number, so the float must outlive the tween; the tests
    // pass the fixture's own fields. The name is kept as a pointer too, which suits string
    // literals.
    return Tweens::To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, duration)
        .SetEase(Ease::Linear)
        .OnStart([this, name] { Note(std::string(name) + " starts"); })
        .OnComplete([this, name] { Note(std::string(name) + " ends"); });
  }
  TweenCallback Noting(const char* what) {
    return [this, what] { Note(what); };
  }
  // Rounding to the nearest hundredth absorbs the error of summed frame times: 0.2499999 s is
  // logged as 25, where cutting off would give 24.
  void Note(std::string what) { log.push_back(what + " " + std::to_string(std::lround(Time::time() * 100))); }
  std::vector<std::string> log;
  float a = 0, b = 0, c = 0;
};

// Append puts a at 0 to 0.5 and Join starts b with it, at 0 to 0.25. The interval moves the end to
// 0.75, where the callback goes. The two inserts, at 0.25 and 0.1, end before that and so do not
// lengthen the sequence.
TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksShareOneTimeline) {
  Sequence s = Tweens::Sequence()
                   .Append(Logged("a", &a, 0.5f))
                   .Join(Logged("b", &b, 0.25f))
                   .AppendInterval(0.25f)
                   .AppendCallback(Noting("call"))
                   .Insert(0.25f, Logged("c", &c, 0.25f))
                   .InsertCallback(0.1f, Noting("early"));
  s.OnComplete(Noting("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
  Frames(100, 0.05f);  // times in hundredths of a second below
  // Items at time 0 are logged at 5 because the first frame is what reaches them. At equal times
  // the order counts as well: b ends before c starts, and the last callback runs before the
  // sequence completes.
  EXPECT_EQ(log, (std::vector<std::string>{"a starts 5", "b starts 5", "early 10", "b ends 25", "c starts 25",
                                           "a ends 50", "c ends 50", "call 75", "done 75"}));
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 1.0f);
}

TEST_F(SequenceTest, ALongFrameRunsEverythingItCrossesInTimeOrder) {
  Tweens::Sequence()
      .AppendCallback(Noting("first"))
      .AppendInterval(0.1f)
      .Append(Logged("a", &a, 0.05f))
      .AppendCallback(Noting("second"))
      .InsertCallback(0.12f, Noting("inside"));
  // One frame of 0.3 s passes the whole 0.15 s timeline. The clock reads 30 for every entry, so
  // only their order tells them apart: "inside" was added last but belongs at 0.12, between the
  // start of a at 0.1 and its end at 0.15.
  Frames(1, 0.3f);
  EXPECT_EQ(log, (std::vector<std::string>{"first 30", "a starts 30", "inside 30", "a ends 30", "second 30"}));
  EXPECT_EQ(a, 1.0f);
}

TEST_F(SequenceTest, ADelayOnAnAddedTweenShiftsIt) {
  Sequence s = Tweens::Sequence().Append(Logged("a", &a, 0.25f).SetDelay(0.5f)).AppendCallback(Noting("call"));
  // The delay takes up room on the timeline: 0.5 of waiting and 0.25 of playing, with the callback
  // appended after both.
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
  Frames(20, 0.05f);
  EXPECT_EQ(log, (std::vector<std::string>{"a starts 50", "a ends 75", "call 75"}));
}

TEST_F(SequenceTest, LoopsReplayEveryTweenFromItsFirstStartValue) {
  int calls = 0;
  holder->value = 3;
  Tweens::Sequence()
      .Append(FloatTween(1, 0.5f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; })
      .SetLoops(3);
  // 0.75 s is half way through the second loop, so the callback at the end of the first has run
  // once.
  Frames(45);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(holder->value, 3 - 2 * 0.5f, 1e-4f);  // the second loop starts from 3 again
  Frames(60);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(holder->value, 1.0f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, AnEndlessHeartbeatTicksOncePerSecond) {
  int ticks = 0;
  Tweens::Sequence().AppendInterval(1).AppendCallback([&] { ++ticks; }).SetLoops(-1).SetId("TimeSpentInGame");
  // The callback sits at the very end of its one-second loop, so the 600th frame must still count
  // as reaching the tenth tick.
  Frames(60 * 10);
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(Tweens::IsTweening("TimeSpentInGame"));
}

TEST_F(SequenceTest, NestedSequencesPlayInsideTheirParentWithTheirOwnLoops) {
  int inner = 0;
  // Both loops count towards the parent's length: 0.5 for a, then 2 × 0.25 for the child. The
  // inner callback is therefore due at 0.75 and 1.0, and 19 frames of 0.05 s stop at 0.95, between
  // the two.
  Sequence child = Tweens::Sequence().AppendInterval(0.25f).AppendCallback([&] { ++inner; }).SetLoops(2);
  Sequence parent = Tweens::Sequence().Append(Logged("a", &a, 0.5f)).Append(child).AppendCallback(Noting("call"));
  EXPECT_FLOAT_EQ(parent.Duration(), 1.0f);
  Frames(19, 0.05f);
  EXPECT_EQ(inner, 1);
  Frames(1, 0.05f);
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(log.back(), "call 100");
  EXPECT_FALSE(child.IsActive());
}

TEST_F(SequenceTest, ATweenWhoseTargetIsGoneIsSkippedAndTheRestPlaysOn) {
  GameObject* badge = GameObject::Create("badge");
  Holder* h = badge->AddComponent<Holder>();
  bool after = false;
  Tweens::Sequence()
      .Append(Tweens::Field(*h, h->value, 1.0f, 0.5f))
      .AppendInterval(0.5f)
      .AppendCallback([&] { after = true; });
  // Destroys the object while its tween is playing. The 70 frames in total pass the callback at 1
  // s, which runs only if the sequence outlives its lost tween.
  Frames(10);
  engine.Destroy(badge);
  Frames(60);
  EXPECT_TRUE(after);
}

TEST_F(SequenceTest, CallbacksWithLargeCapturesAreKept) {
  std::array<int, 16> big{};
  // Marks the last element, so a capture that was cut short when stored would lose the 7.
  big[15] = 7;
  int got = 0;
  Tweens::Sequence().AppendCallback([big, &got] { got = big[15]; });
  Frames(1);
  EXPECT_EQ(got, 7);
}

TEST_F(SequenceTest, RefusesWhatWouldBreakItsTimelineAndSaysWhy) {
  LogCapture capture;
  Tween begun = Logged("a", &a, 1);
  // This frame makes the first tween begin. The next one is made after it and killed at once, so
  // it has ended without beginning and each of the two is refused for its own reason.
  Frames(1);
  Tween ended = Logged("c", &c, 1);
  ended.Kill();
  Sequence s = Tweens::Sequence();
  Tween inner = Logged("b", &b, 1);
  s.Append(inner);
  Tweens::Sequence().Append(inner);
  // Each call is refused or corrected without ending the chain. The first three add nothing, the
  // insert at −1 is placed at 0 beside b, and the endless tween is cut to a single loop and
  // appended at 1, which makes the length 2.
  s.Append(begun).Append(ended).Append(s).Insert(-1, Logged("d", &c, 1)).Append(Logged("e", &c, 1).SetLoops(-1));
  EXPECT_EQ(capture.Count(LogLevel::Error, "already in a sequence"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "already begun"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "already ended"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "cannot hold itself"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "0 or more"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "cannot loop for ever"), 1);
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);  // b and d at 0, then e played once
  // A tween inside a sequence cannot be killed alone: the call is reported and the tween stays
  // active.
  inner.Kill();
  EXPECT_EQ(capture.Count(LogLevel::Error, "ends with its sequence"), 1);
  EXPECT_TRUE(inner.IsActive());
  s.SetEase(Ease::InBack).SetRelative();
  EXPECT_EQ(capture.Count(LogLevel::Warning, "a sequence has no"), 2);
  // The first update closes the sequence to additions, so the interval below is reported and the
  // length stays 2.
  Frames(1);
  s.AppendInterval(1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "built before it first updates"), 1);
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
}

}  // namespace
}  // namespace korvane
