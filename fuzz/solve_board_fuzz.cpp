// solve-board's input on arbitrary bytes, through the code solve-board runs:
// BoardReader reads the boards and SolveBoard runs the elimination loop on
// each. Besides running clean under the sanitizers:
// - a board read, printed back as text, reads as the same board;
// - a fault is reported as one line "board B, line L: ...";
// - every run passes CheckRun (pairs of equal, joinable tiles; none left).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "board_reader.h"
#include "board_run.h"
#include "run_check.h"

namespace {

using solve_board::BoardCells;

std::string BoardText(const BoardCells& cells) {
    std::string text;
    for (std::size_t row = 0; row < solve_board::RowsPerBoard; ++row) {
        for (std::size_t column = 0; column < solve_board::RowLength; ++column) {
            text += std::to_string(cells[row * solve_board::RowLength + column]);
            text += column + 1 < solve_board::RowLength ? ' ' : '\n';
        }
    }
    return text;
}

void CheckReadsBack(const BoardCells& cells) {
    const solve_board::ReadAllResult again = solve_board::ReadAllBoards(BoardText(cells));
    if (!again.error.empty() || again.boards.size() != 1 || again.boards.front() != cells)
        fuzz::Fail("a board read does not read back from\n" + BoardText(cells) + "error: " + again.error);
}

void CheckFaultMessage(const std::string& error) {
    if (error.empty())
        return;
    if (error.rfind("board ", 0) != 0 || error.find(", line ") == std::string::npos ||
        error.find('\n') != std::string::npos)
        fuzz::Fail("a fault message not of the form \"board B, line L: ...\" on one line: " + error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    solve_board::AttachFakeGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    solve_board::BoardReader reader(input);
    BoardCells cells{};
    int board = 0;
    while (reader.Next(cells)) {
        ++board;
        CheckReadsBack(cells);
        std::vector<reference::Pair> removed;
        try {
            for (const solve_board::RemovedPair& pair : solve_board::SolveBoard(cells))
                removed.push_back({reference::PositionOf(pair.first.x, pair.first.y),
                                   reference::PositionOf(pair.second.x, pair.second.y)});
        } catch (const std::exception& fault) {
            fuzz::Fail("board " + std::to_string(board) + ": " + fault.what() + "\n" + BoardText(cells));
        }
        fuzz::CheckRun(cells, removed);
    }
    CheckFaultMessage(reader.Error());
    ReleaseBoard();
    return 0;
}
