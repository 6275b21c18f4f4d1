// Makes the global operator new fail on demand, as when memory runs out;
// tests/ui/failing_allocator.cpp replaces it. Linked by command_gate_alloc_test
// only.
#pragma once

// While set, every call of the global operator new fails: the throwing forms
// throw std::bad_alloc, the nothrow forms return null.
void FailAllocations(bool fail);
