// The practice game's own rules, free of any platform: its board, how boards
// are dealt from a seed or read from a file, which pixel hits which tile, when
// two tiles may be removed, and what a click does. Written apart from the
// program's solver on purpose, so that a fault on either side shows up when
// the program plays this game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// BoardLeft, BoardTop, TileWidth, TileHeight: made from windows.conf.
#include "practice_window.h"

namespace practice {

inline constexpr int Columns = 19;
inline constexpr int Rows = 11;
inline constexpr int CellCount = Columns * Rows;  // 209
inline constexpr int MaxPairs = CellCount / 2;     // 104

// One byte per cell, row by row, row 1 first: cell (column, row) is byte
// (row - 1) * 19 + column - 1. 0 is an empty cell, any other value a tile.
using Cells = std::array<std::uint8_t, CellCount>;

struct Cell {
    int column = 0;  // 1-19
    int row = 0;     // 1-11
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline int ByteOf(Cell c) { return (c.row - 1) * Columns + c.column - 1; }
inline Cell CellOfByte(int i) { return {i % Columns + 1, i / Columns + 1}; }

// A board of `pairs` pairs (1-104) dealt at random from `seed`, the same board
// for the same seed everywhere. Codes run from 1 up; every code is dealt four
// times (two pairs), the last one twice when `pairs` is odd. Some order of play
// clears it: every pair is dealt to two neighbouring cells, and `order`
// receives those pairs.
Cells DealBoard(std::uint64_t seed, int pairs, std::vector<std::pair<Cell, Cell>>* order = nullptr);

// Reads one board as solve-board does (11 lines of 19 codes separated by
// blanks; blank lines around it), each code 0-255. On a fault returns nothing
// and sets `error` to a line saying what is wrong and where.
std::optional<Cells> ParseBoardText(std::string_view text, std::string& error);

// The cell under client pixel (x, y), or nothing when it lies off the board.
std::optional<Cell> CellAt(int x, int y);

// Whether tiles a and b, two different occupied cells, can be joined by a path
// of at most three straight legs through empty cells inside the grid. Codes
// are not compared.
bool CanJoin(const Cells& cells, Cell a, Cell b);

// How many pairs of equal tiles could be removed now.
int JoinablePairs(const Cells& cells);

int TilesLeft(const Cells& cells);

// What one left-button press on the board did.
enum class ClickResult {
    OffBoard,   // outside the 19 x 11 tiles
    Empty,      // on an empty cell: nothing changes
    Selected,   // the tile is now the selected one
    Unselected, // the selected tile was pressed again and is no longer selected
    Removed,    // the selected tile and this one were equal and joinable: both are gone
    Different,  // a tile of another code: it becomes the selected one
    NoPath,     // an equal tile that cannot be joined: it becomes the selected one
};

const char* ClickResultName(ClickResult result);

// The game's state between presses: the board and the selected tile.
struct Play {
    Cells* cells = nullptr;
    std::optional<Cell> selected;
};

struct ClickOutcome {
    ClickResult result = ClickResult::OffBoard;
    std::optional<Cell> cell;   // the pressed cell, when on the board
    std::optional<Cell> other;  // the previously selected tile, for Removed, Different, NoPath
};

// A press at client pixel (x, y): selects, removes or moves the selection.
ClickOutcome Click(Play& play, int x, int y);

}  // namespace practice
