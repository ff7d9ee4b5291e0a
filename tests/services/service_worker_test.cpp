// The worker runs the slow part of a job; the continuation, with the scene references it
// captures, must be made, copied and destroyed on the main thread only.
#include "services/service_worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvane {
namespace {

// Records the thread of every copy and destruction of itself.
struct ThreadProbe {
  std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::thread::id>> seen = std::make_shared<std::vector<std::thread::id>>();
  ThreadProbe() = default;
  ThreadProbe(const ThreadProbe& other) : lock(other.lock), seen(other.seen) { Note(); }
  ThreadProbe(ThreadProbe&& other) noexcept : lock(other.lock), seen(other.seen) { Note(); }
  ~ThreadProbe() { Note(); }
  void Note() const {
    std::lock_guard g(*lock);
    seen->push_back(std::this_thread::get_id());
  }
};

TEST(ServiceWorkerTest, ContinuationsLiveOnTheMainThreadAndRunInOrder) {
  const std::thread::id main = std::this_thread::get_id();
  ThreadProbe probe;
  auto seen = probe.seen;
  auto lock = probe.lock;
  std::vector<int> order;
  std::thread::id workedOn;
  {
    ServiceWorker worker;
    worker.Post([&workedOn] {
      workedOn = std::this_thread::get_id();
      return 7;
    }, [probe, &order](int v) { order.push_back(v); });
    worker.PostAnswer([probe, &order] { order.push_back(8); });
    worker.Post([]() -> int { throw std::runtime_error("disk gone"); }, [probe, &order](int) { order.push_back(-1); });
    worker.Post([] { return 9; }, [probe, &order](int v) { order.push_back(v); });
    worker.Drain();
  }
  EXPECT_NE(workedOn, main) << "the work ran on the worker";
  EXPECT_EQ(order, (std::vector<int>{7, 8, 9})) << "in order; a job that throws is answered by none";
  std::lock_guard g(*lock);
  ASSERT_FALSE(seen->empty());
  for (std::thread::id id : *seen) EXPECT_EQ(id, main);
}

TEST(ServiceWorkerTest, JobsStillQueuedAtTheEndAreDroppedOnTheMainThread) {
  const std::thread::id main = std::this_thread::get_id();
  ThreadProbe probe;
  auto seen = probe.seen;
  auto lock = probe.lock;
  int answered = 0;
  {
    ServiceWorker worker;
    for (int i = 0; i < 50; ++i) worker.Post([] { return 0; }, [probe, &answered](int) { ++answered; });
  }  // no Poll: nothing is answered
  EXPECT_EQ(answered, 0);
  std::lock_guard g(*lock);
  for (std::thread::id id : *seen) EXPECT_EQ(id, main);
}

}  // namespace
}  // namespace korvane
