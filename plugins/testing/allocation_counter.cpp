/*
 * Defines malloc and its relatives on top of glibc's internal entry points, so that each
 * allocating call passes one shared counter first. A counting scope switches the counter on and
 * remembers where it stood. The total is never reset, so a scope reads its own share as a
 * difference.
 */
#include "plugins/testing/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

// Must not allocate: the allocating functions here call it, so it would recurse. Relaxed order is
// enough for a plain tally that guards no other data.
void Note() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    Note();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Note();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    Note();
    return __libc_realloc(pointer, size);
}

void free(void* pointer) { __libc_free(pointer); }

void* memalign(std::size_t alignment, std::size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    Note();
    // Needs a multiple of the pointer size that is also a power of two: with 8-byte pointers, 24
    // passes the first test but fails the second, since 24 & 23 is 16.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *result = pointer;
    return 0;
}

}  // extern "C"

namespace plugintest {

std::size_t AllocationCount() { return allocations.load(); }

CountAllocations::CountAllocations() : start_(AllocationCount()) { counting = true; }

CountAllocations::~CountAllocations() { counting = false; }

std::size_t CountAllocations::Seen() const { return AllocationCount() - start_; }

}  // namespace plugintest
