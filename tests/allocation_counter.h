// Counts the calls of the global operator new, which tests/allocation_counter.cpp
// replaces. Linked by no_alloc_test only.
#pragma once

#include <cstddef>

// Calls of the global operator new, in any of its unaligned forms, since
// the program started.
std::size_t AllocationCount();
