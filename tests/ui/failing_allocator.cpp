// The global operator new, replaced so that a test can make it fail, and with
// it every form that a library may pair with the operator delete replaced
// here: all of them take memory from malloc and give it back to free. Linked
// by command_gate_alloc_test only.
//
// Every form, and in a file of their own, for the reasons given in
// tests/allocation_counter.cpp: a sanitizer's own nothrow new met with our
// free, or a delete inlined into a caller that cannot see the new, reads as a
// mismatched pair.
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

bool failing = false;

void* Allocate(std::size_t size) noexcept { return failing ? nullptr : std::malloc(size ? size : 1); }

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

}  // namespace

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
