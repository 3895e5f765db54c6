/*
 * Counts allocations by standing in for the C library's allocation functions: each allocating
 * entry point calls Note and then passes the request on, while free is passed on uncounted. Note
 * feeds a count per thread, which AllocationCounter reads as a difference, and a total shared by
 * the watched threads.
 */
#include "audio/base/testing/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// The allocator is replaced for the whole program by functions that count and then hand
// over to the C library's own allocator.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

// A number and not a flag, so that the end of an inner counter does not stop an outer one on the
// same thread.
thread_local int activeCounters = 0;
thread_local bool watched = false;
thread_local size_t threadAllocations = 0;
std::atomic<size_t> watchedAllocations{0};

// Runs inside malloc, so nothing here may allocate; that would call Note again without end.
void Note() {
  if (activeCounters == 0 && !watched) return;
  ++threadAllocations;
  if (watched) watchedAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  Note();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Note();
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  Note();
  return __libc_realloc(pointer, size);
}

void free(void* pointer) { __libc_free(pointer); }

void* memalign(size_t alignment, size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
  Note();
  // 24 is a multiple of 8, but 24 & 23 is 16, so it is refused as no power of two. Errors are
  // returned as the result, as POSIX asks.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *result = pointer;
  return 0;
}

}  // extern "C"

namespace vocilex::testing {

// Remembers the thread's running count: started at 7 and read at 10, the counter reports 3. It
// must be read and destroyed on the thread that created it, since both variables are per thread.
AllocationCounter::AllocationCounter() : start_(threadAllocations) { ++activeCounters; }

AllocationCounter::~AllocationCounter() { --activeCounters; }

size_t AllocationCounter::count() const { return threadAllocations - start_; }

void WatchAllocationsOnThisThread() { watched = true; }
size_t WatchedAllocations() { return watchedAllocations.load(); }
void ResetWatchedAllocations() { watchedAllocations = 0; }

}  // namespace vocilex::testing
