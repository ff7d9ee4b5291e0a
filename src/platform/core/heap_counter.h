#pragma once
// Counts heap allocations of the whole program, for the run report and the benchmarks.
//
// The count comes from a replaced global operator new (heap_counter.cpp). That file is built
// into the korvane_heap_counter object library, which only the game's executable and the
// benchmarks link: a test program must keep the ordinary allocator, so the platform library
// does not contain it. Calling Allocations() from a program without it fails to link.
namespace korvane::HeapCounter {

// Allocations made since the program started (every form of operator new).
long long Allocations();
// Those the calling thread made: a frame's own, without what the save writer's or the game
// service's thread allocates meanwhile.
long long ThisThreadAllocations();

}  // namespace korvane::HeapCounter
