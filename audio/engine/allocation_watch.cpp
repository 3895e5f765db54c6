/*
 * Backs new and delete with malloc and free, adding to one shared total when the calling thread's
 * own flag is set.
 */
#include "audio/engine/allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local bool watched = false;
std::atomic<size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (watched) ++allocations;
  // malloc(0) may return null, which would throw here.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vocilex::testing {

void WatchAllocationsOnThisThread() { watched = true; }
size_t WatchedAllocations() { return allocations.load(); }
// Threads already watched stay watched.
void ResetWatchedAllocations() { allocations = 0; }

}  // namespace vocilex::testing
