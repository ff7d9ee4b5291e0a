#include "services/service_worker.h"

#include <exception>
#include <utility>

namespace korvane {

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

void ServiceWorker::Post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ServiceWorker::Poll() {
  std::vector<Answer> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(answers_);
  }
  for (Answer& answer : ready)
    if (answer) answer();
}

void ServiceWorker::Drain() {
  {
    std::unique_lock lock(mutex_);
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
    Answer answer;
    try {
      answer = job();
    } catch (const std::exception&) {
      answer = nullptr;  // a job reports its own failures; one that throws is answered by none
    }
    lock.lock();
    busy_ = false;
    if (answer) answers_.push_back(std::move(answer));
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace korvane
