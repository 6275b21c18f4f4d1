// The board copy: creation, release and range-checked cell access.
#include "board.h"

#include <string>

// Holds the program's one heap-allocated board; creating again discards the old cells, and a
// repeated release deletes null, which does nothing.
BoardGrid* Board = nullptr;

void CreateBoard() {
    delete Board;
    Board = new BoardGrid{};
}

void ReleaseBoard() {
    delete Board;
    Board = nullptr;
}

void CellIndexFault(std::int32_t k) {
    if (k < 1)
        throw CellIndexBelowOne("cell index " + std::to_string(k) + " is below 1");
    // Reached for every k of 1 or more, so callers check the range first.
    throw CellIndexAboveCount("cell index " + std::to_string(k) + " is above " + std::to_string(BoardCellCount));
}
