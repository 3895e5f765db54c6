#pragma once
// Counts heap allocations for tests that prove a real-time path allocates nothing: every
// malloc, calloc, realloc and aligned allocation, from C++ code, from the C libraries
// underneath and from plug-ins loaded with dlopen. Linking the object library
// vocilex_allocation_counter replaces the program's allocator with functions that count and
// hand over to the C library's own; an executable that loads plug-ins exports them
// (ENABLE_EXPORTS) so that the plug-ins bind to them. Not for sanitizer builds, which replace
// the allocator themselves.

#include <cstddef>

namespace vocilex::testing {

// Counts the allocations the calling thread makes while the counter is alive.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  size_t count() const;

 private:
  size_t start_;
};

// Counts every allocation the calling thread makes from now on, for a thread a test does
// not control (an engine thread); the total over all such threads is WatchedAllocations.
void WatchAllocationsOnThisThread();
size_t WatchedAllocations();
void ResetWatchedAllocations();

}  // namespace vocilex::testing
