#pragma once
// Counts heap allocations made by any code in the process (plug-ins loaded with dlopen and the
// libraries they use included) while a counting scope is open. The test executable that
// includes allocation_counter.cpp replaces malloc and its relatives, forwarding to glibc; it
// must export them (ENABLE_EXPORTS) so that shared objects bind to them.

#include <cstddef>

namespace plugintest {

// Allocations seen since the process started, while counting was on.
std::size_t AllocationCount();

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    std::size_t Seen() const;

private:
    std::size_t start_;
};

}  // namespace plugintest
