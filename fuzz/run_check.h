// What the solver's fuzz targets check of a finished elimination run, against
// the path search of tests/reference_paths.h. A fault is printed with the board
// and ends the process by a trap, which libFuzzer reports as a finding and
// keeps the input of.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "reference_paths.h"

namespace fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

// Replays `removed` (cells in the order clicked) on `start` and returns the
// board left. Every pair must be two cells that hold the same tile and that the
// reference search joins at that moment; a run removes at most 104 pairs; and
// it stops only when no joinable pair is left.
inline reference::Grid CheckRun(const reference::Grid& start, std::span<const reference::Pair> removed) {
    using namespace reference;
    if (removed.size() > BoardCellCount / 2)
        Fail(std::to_string(removed.size()) + " pairs removed from\n" + GridText(start));
    Grid grid = start;
    std::size_t step = 0;
    for (const Pair& pair : removed) {
        ++step;
        const std::int32_t a = pair.first;
        const std::int32_t b = pair.second;
        const auto fail = [&](const std::string& what) {
            Fail("pair " + std::to_string(step) + ", " + CellText(a) + " and " + CellText(b) + ": " + what +
                 "\nboard before that pair:\n" + GridText(grid) + "board at the start:\n" + GridText(start));
        };
        if (a == b)
            fail("the same cell twice");
        if (grid[Slot(a)] == 0 || grid[Slot(a)] != grid[Slot(b)])
            fail("they hold " + std::to_string(grid[Slot(a)]) + " and " + std::to_string(grid[Slot(b)]));
        if (!Joinable(grid, a, b))
            fail("the reference search finds no path of at most 3 legs");
        grid[Slot(a)] = 0;
        grid[Slot(b)] = 0;
    }
    if (const std::optional<Pair> left = FirstJoinablePair(grid))
        Fail("the run stopped after " + std::to_string(removed.size()) + " pairs, but " + CellText(left->first) +
             " and " + CellText(left->second) + " can still be joined in\n" + GridText(grid) +
             "board at the start:\n" + GridText(start));
    return grid;
}

}  // namespace fuzz
