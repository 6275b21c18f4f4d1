// The global operator new, replaced to count allocations and to fail on
// demand, and with it every form that a library may pair with the operator
// delete replaced here: all of them take memory from malloc and give it back
// to free.
//
// Every form, not just the plain one: the C++ library allocates with the
// nothrow form and frees with the plain delete, and a sanitizer's own nothrow
// new met with our free is a mismatched pair.
//
// They live in a file of their own so that the compiler never inlines one side
// into a caller that only sees the other: a delete inlined down to free() on
// memory from an operator new whose body it cannot see reads to GCC as a
// mismatched pair.
#include "replaced_allocator.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t allocations = 0;
bool failing = false;

void* Allocate(std::size_t size) noexcept {
    ++allocations;
    return failing ? nullptr : std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

}  // namespace

std::size_t AllocationCount() { return allocations; }
void FailAllocations(bool fail) { failing = fail; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
