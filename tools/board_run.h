// Running the program's own elimination loop on one board, with the clicks
// caught by the fake desktop and turned back into board cells.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "board.h"
#include "board_reader.h"

namespace solve_board {

// One removed pair: first then second, as clicked.
struct RemovedPair {
    TilePoint first;
    TilePoint second;
};

// The cell whose centre a click parameter points at (X = 31 * column - 2 in
// the low 16 bits, Y = 34 * row + 163 in the high 16 bits); nothing when the
// parameter is not the centre of a cell of the board.
std::optional<TilePoint> CellOfClick(std::int64_t lParam);

// The run did not behave as an elimination run must: a pass sent other than
// two clicks, a click missed every cell, or the passes did not stop.
struct RunFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prepares the fake desktop so that clicks reach a window. Call once.
void AttachFakeGame();

// Copies `cells` into a fresh Board and runs the elimination loop of
// EliminateAll on it (KeepSolving = 1; SolveOneStep while it stays set).
// Returns the pairs in the order removed; `passes`, when given, receives the
// number of SolveOneStep calls. Throws RunFault.
std::vector<RemovedPair> SolveBoard(const BoardCells& cells, int* passes = nullptr);

}  // namespace solve_board
