/*
 * PostErased files a continuation under a fresh id and queues the work under the same id. Loop
 * runs the work and lists the id as finished, and Poll looks up the continuation for it. Only the
 * Queue is touched by both threads, under its mutex; the ids and the continuation map stay on the
 * posting side and need no lock.
 */
#include "services/service_worker.h"

#include <exception>
#include <utility>

namespace korvane {

// The thread gets its own reference to the queue and not `this`, so it can outlive the worker.
ServiceWorker::ServiceWorker(std::optional<std::chrono::milliseconds> patience)
    : patience_(patience), thread_([queue = queue_] { Loop(queue); }) {}

ServiceWorker::~ServiceWorker() {
  bool idle = true;
  {
    std::unique_lock lock(queue_->mutex);
    queue_->stopping = true;
    queue_->jobs.clear();
    if (patience_) idle = queue_->idle.wait_for(lock, *patience_, [this] { return queue_->Idle(); });
  }
  queue_->wake.notify_all();
  if (idle) thread_.join();
  else thread_.detach();  // its job ends by its own deadline, then the thread
}

void ServiceWorker::PostErased(std::function<void()> work, std::function<void()> then) {
  const uint64_t id = nextId_++;
  continuations_.emplace(id, std::move(then));
  {
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(Job{id, std::move(work)});
  }
  queue_->wake.notify_one();
}

void ServiceWorker::Poll() {
  std::vector<uint64_t> ready;
  {
    std::lock_guard lock(queue_->mutex);
    // Taking the whole list leaves the lock free while continuations run, so one of them may post
    // again without deadlock.
    ready.swap(queue_->finished);
  }
  for (uint64_t id : ready) {
    auto it = continuations_.find(id);
    if (it == continuations_.end()) continue;
    // Moved out and erased before the call, since a continuation that posts inserts into this map
    // and could invalidate `it`.
    std::function<void()> then = std::move(it->second);
    continuations_.erase(it);
    if (then) then();
  }
}

bool ServiceWorker::Drain(std::optional<std::chrono::milliseconds> limit) {
  bool idle = true;
  {
    std::unique_lock lock(queue_->mutex);
    auto done = [this] { return queue_->Idle(); };
    if (limit) idle = queue_->idle.wait_for(lock, *limit, done);
    else queue_->idle.wait(lock, done);
  }
  Poll();
  return idle;
}

void ServiceWorker::Loop(const std::shared_ptr<Queue>& queue) {
  std::unique_lock lock(queue->mutex);
  for (;;) {
    queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
    if (queue->stopping) return;
    Job job = std::move(queue->jobs.front());
    queue->jobs.pop_front();
    queue->busy = true;
    lock.unlock();
    try {
      job.work();
    } catch (const std::exception&) {
      // A job reports its own failures; one that throws leaves its result empty.
    }
    job.work = nullptr;  // its captures go here, on the worker, where they were made to live
    lock.lock();
    queue->busy = false;
    // Listed even when the job threw, so that Poll still erases its continuation.
    queue->finished.push_back(job.id);
    if (queue->jobs.empty()) queue->idle.notify_all();
  }
}

}  // namespace korvane
