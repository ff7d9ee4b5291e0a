#pragma once
// One thread that runs a service's slow work (disk, network) in order, and hands each job's
// answer back to the main thread, which runs it from Poll. Jobs still queued when the worker
// goes are dropped unanswered; the one running is finished first.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {

class ServiceWorker {
 public:
  using Answer = std::function<void()>;
  using Job = std::function<Answer()>;  // runs on the worker; its answer on the main thread

  ServiceWorker();
  ~ServiceWorker();
  ServiceWorker(const ServiceWorker&) = delete;
  ServiceWorker& operator=(const ServiceWorker&) = delete;

  void Post(Job job);
  // Runs the answers that are in. Main thread.
  void Poll();
  // Waits until every posted job has run, then polls.
  void Drain();

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<Answer> answers_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvane
