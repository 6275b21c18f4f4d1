// The global operator new as tests/replaced_allocator.cpp replaces it: it
// counts its calls, and fails on demand, as when memory runs out. Linked by
// the test programs that need either (no_alloc_test, command_gate_alloc_test),
// each an executable of its own.
#pragma once

#include <cstddef>

// Calls of the global operator new, in any of its unaligned forms, since
// the program started.
std::size_t AllocationCount();

// While set, every call of the global operator new fails: the throwing forms
// throw std::bad_alloc, the nothrow forms return null.
void FailAllocations(bool fail);
