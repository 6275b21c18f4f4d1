// The board copy the solver works on, the way its cells are addressed, and the
// point record and candidate list that the solver passes around.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

inline constexpr std::int32_t BoardColumns = 19;
inline constexpr std::int32_t BoardRows = 11;
inline constexpr std::int32_t BoardCellCount = BoardColumns * BoardRows;  // 209

// 19 columns by 11 rows of tile codes, stored row by row. 0 is an empty cell;
// two tiles are the same tile exactly when their codes are equal.
struct BoardGrid {
    std::int32_t firstDimension = BoardColumns;  // columns
    std::int32_t secondDimension = BoardRows;    // rows
    std::int32_t cells[BoardCellCount] = {};
};

// The one board of the program: made by CreateBoard at start-up, released by
// ReleaseBoard at program end. Null outside that span.
extern BoardGrid* Board;

void CreateBoard();   // a fresh board, every cell 0
void ReleaseBoard();

// A cell: x is its column (1-19, from the left), y its row (1-11, from the top).
struct TilePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Points in the order they were appended, read by 1-based position.
using CandidateList = std::vector<TilePoint>;

// 1-based row-major address of a cell: (row - 1) * 19 + column, 1..209.
constexpr std::int32_t CellIndex(std::int32_t column, std::int32_t row) {
    return (row - 1) * 19 + column;
}

inline std::int32_t CellIndex(const TilePoint& point) { return CellIndex(point.x, point.y); }

// The two faults of a cell access outside the board. The program only forms
// indices from loops bounded by the board, so neither is met in operation.
struct CellIndexBelowOne : std::out_of_range {
    using std::out_of_range::out_of_range;
};
struct CellIndexAboveCount : std::out_of_range {
    using std::out_of_range::out_of_range;
};

// Raises CellIndexBelowOne or CellIndexAboveCount for k.
[[noreturn]] void CellIndexFault(std::int32_t k);

// Cell k, range-checked. Inline: the link rules read cells in their inner loops.
inline std::int32_t& CheckedCell(std::int32_t k) {
    if (k < 1 || k > BoardCellCount) [[unlikely]]
        CellIndexFault(k);
    return Board->cells[k - 1];
}

inline std::int32_t ReadCell(std::int32_t k) { return CheckedCell(k); }         // code of cell k
inline void WriteCell(std::int32_t k, std::int32_t code) { CheckedCell(k) = code; }  // sets cell k

inline std::int32_t ReadCell(const TilePoint& point) { return ReadCell(CellIndex(point)); }
inline void WriteCell(const TilePoint& point, std::int32_t code) { WriteCell(CellIndex(point), code); }
