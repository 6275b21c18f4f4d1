// The global operator new and its operator deletes, replaced to count
// allocations: both sides use malloc and free. Linked by no_alloc_test only.
//
// They live in a file of their own so that the compiler never inlines one side
// into a caller that only sees the other: a delete inlined down to free() on
// memory that came from an opaque operator new reads to GCC as a mismatched
// pair.
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocations = 0;
}

std::size_t AllocationCount() { return allocations; }

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
