#pragma once
// Counts the heap allocations the calling thread makes while a counter is alive: every
// malloc, calloc, realloc and aligned allocation, whether from C++ code or from the C
// libraries underneath. Link allocation_counter.cpp into a test program that does not run
// under a sanitizer (the sanitizers replace the allocator themselves).

#include <cstddef>

namespace vocilex::codec_test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  size_t count() const;
};

}  // namespace vocilex::codec_test
