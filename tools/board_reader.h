// Reading solve-board's input: boards of 19 x 11 tile codes, one after another.
//
// A board is 11 consecutive lines (row 1 first), each holding exactly 19
// integers (column 1 first) separated by spaces or tabs. Leading and trailing
// blanks are ignored, as is one '\r' at the end of a line (Windows line
// endings). A code is a signed 32-bit integer written in decimal with an
// optional leading '-' or '+'; 0 is an empty cell. Lines that are empty or
// hold only blanks separate boards, any number of them; such a line inside a
// board is an error, since it almost always means a row went missing.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace solve_board {

inline constexpr int RowLength = 19;
inline constexpr int RowsPerBoard = 11;

// The 209 codes of one board, row by row: cell (column, row) is at
// (row - 1) * 19 + column - 1.
using BoardCells = std::array<std::int32_t, RowLength * RowsPerBoard>;

// Whether `line` is blank: nothing but spaces, tabs and one final '\r'.
bool IsBlankLine(std::string_view line);

// Parses one row of a board into `row`. Returns nothing on success, or a short
// description of the first fault (a token that is not an integer, a value
// outside signed 32 bits, or a count other than 19); `row` then holds
// whatever was read before the fault.
std::optional<std::string> ParseRow(std::string_view line, std::span<std::int32_t, RowLength> row);

// Reads boards one at a time from a stream, counting boards and lines so that
// a fault can be placed exactly.
class BoardReader {
public:
    explicit BoardReader(std::istream& input) : input_(input) {}

    // Reads the next board into `cells` and returns true. Returns false at the
    // end of the input, or on bad input; Error() then tells which.
    bool Next(BoardCells& cells);

    // Empty after a clean end; otherwise one line of the form
    // "board B, line L: what is wrong", B and L counting from 1.
    const std::string& Error() const { return error_; }

private:
    bool Fail(int board, long line, const std::string& what);

    std::istream& input_;
    long linesRead_ = 0;
    int boardsStarted_ = 0;
    std::string error_;
};

// All the boards of `text`, up to the first fault if there is one.
struct ReadAllResult {
    std::vector<BoardCells> boards;
    std::string error;  // empty when the whole text was read
};
ReadAllResult ReadAllBoards(std::string_view text);

}  // namespace solve_board
