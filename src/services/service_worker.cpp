/*
 * Passes jobs to one thread and their answers back by number. PostErased files the continuation
 * under an id and queues the work; Loop runs it and lists the id as finished; Poll looks the id up
 * and calls the continuation. The mutex guards the queue, the finished list and both flags, but
 * not the continuations.
 */
#include "services/service_worker.h"

#include <exception>
#include <utility>

namespace korvane {

// thread_ is declared last, so the members Loop uses exist before it starts.
ServiceWorker::ServiceWorker() : thread_([this] { Loop(); }) {}

ServiceWorker::~ServiceWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void ServiceWorker::PostErased(std::function<void()> work, std::function<void()> then) {
  const uint64_t id = nextId_++;
  continuations_.emplace(id, std::move(then));
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{id, std::move(work)});
  }
  wake_.notify_one();
}

void ServiceWorker::Poll() {
  std::vector<uint64_t> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(finished_);
  }
  for (uint64_t id : ready) {
    auto it = continuations_.find(id);
    if (it == continuations_.end()) continue;
    std::function<void()> then = std::move(it->second);
    // Erased before the call, since a continuation may post again and change the map.
    continuations_.erase(it);
    if (then) then();
  }
}

void ServiceWorker::Drain() {
  {
    std::unique_lock lock(mutex_);
    // The running job has already left the queue, so an empty queue alone is not enough.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }
  Poll();
}

void ServiceWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      job.work();
    } catch (const std::exception&) {
      // A job reports its own failures; one that throws leaves its result empty.
    }
    job.work = nullptr;  // its captures go here, on the worker, where they were made to live
    lock.lock();
    busy_ = false;
    finished_.push_back(job.id);
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace korvane
