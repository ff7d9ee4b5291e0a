// The replaced global allocator behind heap_counter.h: malloc and free, one relaxed atomic
// increment per allocation and one of the allocating thread's own count.
#include "platform/core/heap_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement pairs malloc with free on purpose; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> gAllocations{0};
// Each thread has its own copy starting at zero, so a plain increment is enough.
thread_local long long tAllocations = 0;

void Count() {
  // Relaxed order still loses no increment between threads; the count orders no other memory.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  ++tAllocations;
}

// Counts before asking for memory, so a failed attempt is included.
void* Allocate(std::size_t n) {
  Count();
  // malloc(0) may return null, which would be taken for failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  Count();
  std::size_t al = static_cast<std::size_t>(a);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
  // alignment 16 give (20 + 15) / 16 * 16 = 32.
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
}  // namespace

long long korvane::HeapCounter::Allocations() { return gAllocations.load(std::memory_order_relaxed); }
long long korvane::HeapCounter::ThisThreadAllocations() { return tAllocations; }

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// Calls malloc directly because failure must come back as null; an exception leaving a noexcept
// function would end the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Count();
  return std::malloc(n ? n : 1);
}
// Counted once, inside the single-object form.
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Memory from aligned_alloc is released by plain free, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
