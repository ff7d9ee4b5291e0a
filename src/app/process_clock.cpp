#include "app/process_clock.h"

#include <time.h>

namespace korvane {
namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Taken before any other static of the executable is made; the libraries' own constructors
// and the linking before them are in the processor time.
struct Start {
  double wall = Seconds(CLOCK_MONOTONIC);
  double beforeIt = Seconds(CLOCK_PROCESS_CPUTIME_ID);
};
__attribute__((init_priority(101))) const Start gStart;

}  // namespace

double SecondsSinceProcessStart() { return gStart.beforeIt + Seconds(CLOCK_MONOTONIC) - gStart.wall; }

}  // namespace korvane
