#pragma once
// Counts the allocations (operator new) made on threads that asked to be watched; for
// tests that prove a real-time path allocates nothing. Linking allocation_watch.cpp
// replaces the global operator new of the test program.

#include <cstddef>

namespace vocilex::testing {

void WatchAllocationsOnThisThread();
size_t WatchedAllocations();
void ResetWatchedAllocations();

}  // namespace vocilex::testing
