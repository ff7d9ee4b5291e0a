#pragma once
// Time since the process started, for the cold start's figure (`first_frame_ms`).
namespace korvane {

// Seconds since the process was started: since the executable's first constructor ran, plus
// the processor time the process had used by then (the loader mapping and linking the
// libraries, which is all processor work).
double SecondsSinceProcessStart();

}  // namespace korvane
