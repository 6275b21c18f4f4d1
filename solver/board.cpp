// The board copy: creation, release and range-checked cell access.
#include "board.h"

#include <string>

BoardGrid* Board = nullptr;

void CreateBoard() {
    delete Board;
    Board = new BoardGrid{};
}

void ReleaseBoard() {
    delete Board;
    Board = nullptr;
}

namespace {

std::int32_t& CheckedCell(std::int32_t k) {
    if (k < 1)
        throw CellIndexBelowOne("cell index " + std::to_string(k) + " is below 1");
    if (k > BoardCellCount)
        throw CellIndexAboveCount("cell index " + std::to_string(k) + " is above " +
                                  std::to_string(BoardCellCount));
    return Board->cells[k - 1];
}

}  // namespace

std::int32_t ReadCell(std::int32_t k) { return CheckedCell(k); }

void WriteCell(std::int32_t k, std::int32_t code) { CheckedCell(k) = code; }
