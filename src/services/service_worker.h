#pragma once
// One thread that runs a service's slow work (disk, network) in order, and hands each job's
// result to a continuation on the main thread, which runs it from Poll. The continuation and
// whatever it captures (scene references among them) never reach the worker: it is kept, copied
// and destroyed on the main thread only, and the worker sees just the work and a shared result.
// Jobs still queued when the worker goes are dropped unanswered. The one running is finished
// first, or, for a worker made with a patience, waited for that long and then left behind: the
// thread goes on alone with the queue's state, which it shares, and ends after that job. Such a
// worker's jobs must own everything they touch.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane {

class ServiceWorker {
 public:
  // `patience`: how long the destructor waits for the job running; none, until it ends.
  explicit ServiceWorker(std::optional<std::chrono::milliseconds> patience = std::nullopt);
  ~ServiceWorker();
  ServiceWorker(const ServiceWorker&) = delete;
  ServiceWorker& operator=(const ServiceWorker&) = delete;

  // Main thread. `work` runs on the worker and must capture nothing of the main thread's;
  // `then` runs on the main thread with what `work` returned. A `work` that throws is answered
  // by none.
  template <class Work, class Then>
  void Post(Work work, Then then) {
    using Result = std::invoke_result_t<Work&>;
    auto result = std::make_shared<std::optional<Result>>();
    PostErased([result, work = std::move(work)]() mutable { result->emplace(work()); },
               [result, then = std::move(then)]() mutable {
                 if (*result) then(**result);
               });
  }
  // An answer with no work, in order behind the jobs already posted.
  void PostAnswer(std::function<void()> then) {
    PostErased([] {}, std::move(then));
  }
  // Runs the continuations of the jobs that have finished. Main thread.
  void Poll();
  // Waits until every posted job has run, or at most `limit`, then polls. False when jobs were
  // still out at the limit (they stay posted).
  bool Drain(std::optional<std::chrono::milliseconds> limit = std::nullopt);

 private:
  struct Job {
    uint64_t id;
    std::function<void()> work;
  };
  // What the thread uses: shared, so that a thread left behind keeps it.
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    std::vector<uint64_t> finished;
    bool busy = false;
    bool stopping = false;
    bool Idle() const { return jobs.empty() && !busy; }
  };

  void PostErased(std::function<void()> work, std::function<void()> then);
  static void Loop(const std::shared_ptr<Queue>& queue);

  const std::optional<std::chrono::milliseconds> patience_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  // Main thread only.
  uint64_t nextId_ = 0;
  std::unordered_map<uint64_t, std::function<void()>> continuations_;
  std::thread thread_;
};

}  // namespace korvane
