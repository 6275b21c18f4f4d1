// solve-board: runs the program's own pair search on boards read from
// standard input and prints the pairs it removes. Used for benchmarks and
// for checking the solver against other implementations.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

#include "board.h"
#include "board_reader.h"
#include "board_run.h"

namespace {

// Handles one board at a time: main has BoardReader fill a single reused cell array, gives it to
// SolveBoard, prints and flushes the pairs, and only then asks for the next board. AttachFakeGame
// is called once, before the first run. The loop ends when Next returns false, when a write fails
// or when an exception arrives, and each of these leads to its own exit status.
constexpr std::string_view Usage = R"(usage: solve-board [--help] < boards

Reads boards from standard input and, for each in turn, runs the elimination
loop (SolveOneStep until it finds no pair) on it. For every board it prints one
line "x1 y1 x2 y2" per removed pair, in the order removed (first tile, then
second; x is the column 1-19, y the row 1-11), then a line "end". Output is
flushed after each board.

Input: boards one after another, each 11 lines (row 1 first) of 19 integers
(column 1 first). A code is a signed 32-bit decimal integer with an optional
'-' or '+' sign; 0 is an empty cell, equal codes are the same tile. Numbers
are separated by spaces or tabs; leading and trailing spaces and tabs are
ignored, and so is a '\r' ending a line (Windows line endings). Lines that are
empty or hold only spaces and tabs separate boards, any number of them; such
a line inside a board is an error. Empty input is no boards: nothing is
printed and the exit status is 0.

Exit status: 0 when every board was read and solved; 2 on bad input or a bad
command line (one message on standard error naming the board and the input
line; the boards before it have been printed in full); 3 when a run misbehaves
(a pass that does not click exactly one pair, or a run of more than 105
passes); 1 when standard output cannot be written.
)";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The first argument settles the outcome, since both branches return; a second one is not
        // looked at.
        if (argument == "--help" || argument == "-h") {
            std::cout << Usage;
            return std::cout.flush() ? 0 : 1;
        }
        std::cerr << "solve-board: unknown argument '" << argument << "' (try --help)\n";
        return 2;
    }

    std::ios::sync_with_stdio(false);
    solve_board::AttachFakeGame();
    solve_board::BoardReader reader(std::cin);
    solve_board::BoardCells cells{};
    int board = 0;
    try {
        while (reader.Next(cells)) {
            // Counted before solving, so the catch below names the board whose run threw, with the
            // first board as 1.
            ++board;
            // SolveBoard returns the whole list before the loop prints anything, so a run that
            // throws leaves no partial answer for its board.
            for (const auto& pair : solve_board::SolveBoard(cells))
                std::cout << pair.first.x << ' ' << pair.first.y << ' ' << pair.second.x << ' '
                          << pair.second.y << '\n';
            std::cout << "end\n";
            if (!std::cout.flush()) {
                std::cerr << "solve-board: cannot write standard output\n";
                return 1;
            }
        }
    } catch (const std::exception& fault) {
        std::cerr << "solve-board: board " << board << ": " << fault.what() << '\n';
        ReleaseBoard();
        return 3;
    }
    ReleaseBoard();
    // Next returns false both at the end of input and on a fault; only a non-empty Error tells
    // them apart.
    if (!reader.Error().empty()) {
        std::cerr << "solve-board: " << reader.Error() << '\n';
        return 2;
    }
    if (std::cin.bad()) {
        std::cerr << "solve-board: cannot read standard input\n";
        return 2;
    }
    return 0;
}
