// The command gate when memory runs out: a command whose place in the wait
// list cannot be had does not run, but the gate opens again and the commands
// asked for later run. This executable links a global operator new that the
// test can make fail (replaced_allocator.cpp).
#include <gtest/gtest.h>

#include <new>

#include "commands.h"
#include "replaced_allocator.h"

namespace {

int runs = 0;

void CountRun() { ++runs; }

TEST(CommandGateAllocation, ACommandThatCannotBeListedLeavesTheGateOpen) {
    // The list takes memory only when it needs a new block, not for every
    // command: commands are asked for, each with allocation failing, until one
    // needs memory. Nothing else allocates in between.
    constexpr int MostTries = 10000;
    int tries = 0;
    bool refused = false;
    while (!refused && tries < MostTries) {
        ++tries;
        FailAllocations(true);
        try {
            RunCommand(CountRun);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        FailAllocations(false);
    }
    ASSERT_TRUE(refused) << "no command needed memory in " << MostTries << " tries: the fault was never reached";
    EXPECT_EQ(runs, tries - 1) << "each command that had its memory runs, the refused one does not";

    RunCommand(CountRun);
    EXPECT_EQ(runs, tries) << "a command asked for after the failure did not run: the gate stayed shut";
}

}  // namespace
