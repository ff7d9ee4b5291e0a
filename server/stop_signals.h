#pragma once
// SIGINT and SIGTERM stop a server program from a thread of its own, by sigwait: they are
// blocked first, in the main thread, so that every thread it starts has them blocked too.
#include <pthread.h>
#include <signal.h>

namespace korvane::leaderboard {

// Blocks the stop signals in the calling thread; the set is for sigwait.
inline sigset_t BlockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return stopSignals;
}

}  // namespace korvane::leaderboard
