#include "persistence/save_writer.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace korvane {
namespace {

// A nice value of 10 weighs about a tenth of the game's thread with the kernel's scheduler.
constexpr int kWriterNice = 10;

// Every writer alive, so that a fork stops their threads first: a child inherits a copy of the
// memory without the threads, and a writer there must start its own.
struct Writers {
  std::mutex mutex;
  std::vector<SaveWriter*> live;
};

Writers& AllWriters() {
  static Writers* writers = [] {
    pthread_atfork(
        [] {
          Writers& w = AllWriters();
          std::lock_guard<std::mutex> lock(w.mutex);
          for (SaveWriter* writer : w.live) writer->Stop();
        },
        nullptr, nullptr);
    return new Writers;  // never destroyed: a fork after static destruction still finds it
  }();
  return *writers;
}

}  // namespace

SaveWriter::SaveWriter(Write write) : write_(write) {
  Writers& w = AllWriters();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.live.push_back(this);
}

SaveWriter::~SaveWriter() {
  {
    Writers& w = AllWriters();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.live.erase(std::find(w.live.begin(), w.live.end(), this));
  }
  Stop();
}

SaveWriter::Job* SaveWriter::NextJob() {
  for (Job& job : jobs_)
    if (job.waiting) return &job;
  return nullptr;
}

void SaveWriter::Hand(const SaveSlots& slots, std::string_view content, const std::string& id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto same = [&](const Job& job) { return job.slots.main.file.native() == slots.main.file.native(); };
    auto it = std::find_if(jobs_.begin(), jobs_.end(), same);
    if (it == jobs_.end()) it = jobs_.insert(jobs_.end(), Job{slots, {}, {}, false});
    it->content.assign(content);
    it->id.assign(id);
    it->waiting = true;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(&SaveWriter::Run, this);
      } catch (const std::system_error& e) {
        // No thread to write it (no memory for its stack): the job is not left waiting for
        // one, or Wait would wait for ever.
        it->waiting = false;
        throw std::runtime_error(std::string("cannot start the thread that writes saves: ") + e.what());
      }
    }
  }
  changed_.notify_all();
}

void SaveWriter::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return Idle(); });
}

std::string SaveWriter::TakeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failure_, {});
}

void SaveWriter::Stop() {
  std::thread thread;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    stop_ = true;
    thread = std::move(thread_);
  }
  changed_.notify_all();
  thread.join();  // the thread finishes every waiting job before it ends
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = false;
}

void SaveWriter::Run() {
  // Below the game's thread: the file work takes the time a frame leaves unused rather than
  // preempting a frame on the same core, and still gets its share when every core is busy.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWriterNice);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || NextJob() != nullptr; });
    Job* job = NextJob();
    if (!job) return;  // stopped, with nothing left to write
    // The buffers change hands, so neither side allocates; the paths are copied only when the
    // file changes, which in play it never does.
    if (current_.slots.main.file.native() != job->slots.main.file.native()) current_.slots = job->slots;
    std::swap(current_.content, job->content);
    current_.id.assign(job->id);
    job->waiting = false;
    busy_ = true;
    lock.unlock();
    std::string failure;
    try {
      write_(current_.slots, current_.content, current_.id);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    lock.lock();
    busy_ = false;
    if (!failure.empty()) failure_ = std::move(failure);
    changed_.notify_all();
  }
}

}  // namespace korvane
