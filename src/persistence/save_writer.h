#pragma once
// The thread that does a steady save's file work (the temporary file's open, write, close and
// rename, the last good copy's age and, once a minute, its refresh), so that the frame that
// saves only serialises the content and hands over a copy of it.
//
// One job waits per file: a newer save of the same file replaces one still waiting, since only
// the latest content matters. The buffers keep their capacity, so a steady hand-over and the
// write behind it allocate nothing. A failed job leaves the old file as it was (the write is
// atomic) and is kept for the caller to learn (TakeFailure).
//
// The thread starts with the first job and stops before the process forks (a forked child
// has no such thread; the next job starts one), then again when the writer is destroyed,
// after finishing every job.
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "persistence/save_slots.h"

namespace korvane {

class SaveWriter {
 public:
  // Does one job on the writer's thread; throws std::runtime_error when a write fails.
  using Write = void (*)(const SaveSlots& slots, std::string_view content, const std::string& id);

  explicit SaveWriter(Write write);
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues `content` for `slots`, in place of a job for the same file still waiting. Throws
  // std::runtime_error, with nothing queued, when no thread can be started to write it.
  void Hand(const SaveSlots& slots, std::string_view content, const std::string& id);
  // Returns once every job handed over is done.
  void Wait();
  // Why the last failed job failed, and forgets it; empty when none failed since the last call.
  std::string TakeFailure();
  // Waits, then ends the thread; the next job starts a new one.
  void Stop();

 private:
  struct Job {
    SaveSlots slots;
    std::string content;
    std::string id;
    bool waiting = false;
  };

  void Run();
  Job* NextJob();  // the first job waiting, under the lock
  bool Idle() { return !busy_ && NextJob() == nullptr; }

  const Write write_;
  std::mutex mutex_;
  // The thread waits here for a job or the stop, the callers for the jobs to be done.
  std::condition_variable changed_;
  std::vector<Job> jobs_;  // one per file, kept with its buffers
  Job current_;            // the job being written, touched by the thread alone
  bool busy_ = false;
  bool stop_ = false;
  std::string failure_;
  std::thread thread_;
};

}  // namespace korvane
