// The save writer's own rules, with a write of the test's that records what it was given and
// that can hold the thread inside a write: what waits behind a write in progress, what a
// failure leaves, and that nothing handed over is dropped by a stop or the destructor.
#include "persistence/save_writer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// What the writer's thread wrote, and a gate that holds it inside its next write.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, std::string>> writes;  // file name, content
  bool holding = false;
  bool held = false;  // the thread is inside a write, held by the gate
};
Recorder* gRecorder = nullptr;

void RecordingWrite(const SaveSlots& slots, std::string_view content, const std::string&) {
  Recorder& r = *gRecorder;
  std::unique_lock<std::mutex> lock(r.mutex);
  if (r.holding) {
    r.held = true;
    r.changed.notify_all();
    r.changed.wait(lock, [&] { return !r.holding; });
    r.held = false;
  }
  if (content == "fail") throw std::runtime_error("cannot write " + slots.main.file.filename().string());
  r.writes.emplace_back(slots.main.file.filename().string(), std::string(content));
}

using WriteList = std::vector<std::pair<std::string, std::string>>;

class SaveWriterTest : public ::testing::Test {
 protected:
  SaveWriterTest() { gRecorder = &recorder_; }
  ~SaveWriterTest() override { gRecorder = nullptr; }

  static SaveSlots Slots(const char* key) { return SlotsFor(key, "/nowhere", ".slash"); }
  // Hands `content` and returns once the thread is inside its write, held there.
  void HandAndHold(SaveWriter& writer, const char* key, const char* content) {
    {
      std::lock_guard<std::mutex> lock(recorder_.mutex);
      recorder_.holding = true;
    }
    writer.Hand(Slots(key), content, "1");
    std::unique_lock<std::mutex> lock(recorder_.mutex);
    recorder_.changed.wait(lock, [&] { return recorder_.held; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(recorder_.mutex);
    recorder_.holding = false;
    recorder_.changed.notify_all();
  }
  WriteList Written() {
    std::lock_guard<std::mutex> lock(recorder_.mutex);
    return recorder_.writes;
  }

  Recorder recorder_;
};

// While one write runs, the saves of a file that come behind it replace each other: only the
// latest is written next. Each file keeps its own latest.
TEST_F(SaveWriterTest, TheLatestSaveOfAFileWinsOverTheOnesWaiting) {
  SaveWriter writer(&RecordingWrite);
  HandAndHold(writer, "A", "a1");
  writer.Hand(Slots("A"), "a2", "1");
  writer.Hand(Slots("B"), "b1", "1");
  writer.Hand(Slots("A"), "a3", "1");
  Release();
  writer.Wait();
  EXPECT_EQ(Written(), (WriteList{{"A.slash", "a1"}, {"A.slash", "a3"}, {"B.slash", "b1"}}));

  // A save handed after the wait is written too: the thread goes on.
  writer.Hand(Slots("A"), "a4", "1");
  writer.Wait();
  EXPECT_EQ(Written().back(), (std::pair<std::string, std::string>{"A.slash", "a4"}));
}

// A failure is kept until it is taken, once; the writes after it go on.
TEST_F(SaveWriterTest, AFailedWriteIsToldOnceAndTheNextWriteGoesOn) {
  SaveWriter writer(&RecordingWrite);
  EXPECT_EQ(writer.TakeFailure(), "");
  writer.Hand(Slots("A"), "fail", "1");
  writer.Wait();
  EXPECT_EQ(writer.TakeFailure(), "cannot write A.slash");
  EXPECT_EQ(writer.TakeFailure(), "");
  writer.Hand(Slots("A"), "a2", "1");
  writer.Wait();
  EXPECT_EQ(writer.TakeFailure(), "");
  EXPECT_EQ(Written(), (WriteList{{"A.slash", "a2"}}));
}

// A stop (as before a fork) and the destructor finish what was handed over; after a stop the
// next save starts a new thread.
TEST_F(SaveWriterTest, AStopAndTheDestructorWriteEverySaveHandedOver) {
  {
    SaveWriter writer(&RecordingWrite);
    HandAndHold(writer, "A", "a1");
    writer.Hand(Slots("A"), "a2", "1");
    Release();
    writer.Stop();
    EXPECT_EQ(Written(), (WriteList{{"A.slash", "a1"}, {"A.slash", "a2"}}));
    writer.Hand(Slots("A"), "a3", "1");
    writer.Wait();
    EXPECT_EQ(Written().size(), 3u);

    HandAndHold(writer, "A", "a4");
    writer.Hand(Slots("B"), "b1", "1");
    Release();
  }  // destroyed without a wait
  EXPECT_EQ(Written(), (WriteList{{"A.slash", "a1"}, {"A.slash", "a2"}, {"A.slash", "a3"}, {"A.slash", "a4"},
                              {"B.slash", "b1"}}));
}

// With too little memory for a thread's stack (a low `ulimit -v`), the save fails at once with
// its reason, and nothing is left waiting for a thread that never came: Wait returns, and a
// later save, once a thread can start, is written.
TEST_F(SaveWriterTest, AThreadThatCannotStartFailsTheSaveAndLeavesNothingWaiting) {
  SaveWriter writer(RecordingWrite);
  pthread_attr_t usual, huge;
  ASSERT_EQ(pthread_getattr_default_np(&usual), 0);
  ASSERT_EQ(pthread_attr_init(&huge), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t{1} << 46), 0);  // 64 TiB: no mmap grants it
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  std::string why;
  try {
    writer.Hand(Slots("A"), "a1", "1");
  } catch (const std::runtime_error& e) {
    why = e.what();
  }
  ASSERT_EQ(pthread_setattr_default_np(&usual), 0);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&usual);
  EXPECT_TRUE(why.starts_with("cannot start the thread that writes saves: ")) << why;
  writer.Wait();
  EXPECT_TRUE(Written().empty());
  writer.Hand(Slots("A"), "a2", "1");
  writer.Wait();
  EXPECT_EQ(Written(), (WriteList{{"A.slash", "a2"}}));
}

}  // namespace
}  // namespace korvane
