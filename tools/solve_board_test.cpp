// The solve-board reader and run, called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board_reader.h"
#include "board_run.h"
#include "click.h"

namespace {

using solve_board::BoardCells;
using solve_board::ReadAllBoards;
using solve_board::RemovedPair;

// Checks the solver's parts from the inside out: single rows, whole inputs, the mapping from
// clicks back to cells, and complete runs. Small helpers build boards as cells and as text, so
// that the same board can be compared in both forms. Runs are compared first with pairs listed by
// hand, then with a deliberately simple reference search on seeded random boards. The run tests
// share a fixture that attaches the fake game before the first of them; the reading and click
// tests do without it.
struct Tile {
    int x, y;
    std::int32_t code;
};

// Cells are stored row by row from 1-based coordinates: (1,1) is slot 0, (1,2) is slot 19 and
// (19,11) is slot 208. Nothing checks the range, so callers must stay within 19 by 11.
std::size_t Slot(int x, int y) { return static_cast<std::size_t>((y - 1) * 19 + x - 1); }

// A board with `tiles` placed and every other cell 0, or, with `uniqueFill`,
// every other cell holding a code of its own (1000 + its slot).
BoardCells MakeBoard(const std::vector<Tile>& tiles, bool uniqueFill = false) {
    BoardCells cells{};
    // The fill runs from 1000 to 1208. A tile code in that range could match a filler cell and add
    // a pair the test does not expect.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = uniqueFill ? 1000 + static_cast<std::int32_t>(i) : 0;
    // Placed after the fill, so a tile replaces the filler in its cell; of two tiles on the same
    // cell the later one stays.
    for (const Tile& tile : tiles)
        cells[Slot(tile.x, tile.y)] = tile.code;
    return cells;
}

// The text of a board: 11 lines of 19 numbers separated by `separator`.
std::string BoardText(const BoardCells& cells, const std::string& separator = " ",
                      const std::string& lineEnd = "\n") {
    std::string text;
    for (int y = 1; y <= 11; ++y) {
        for (int x = 1; x <= 19; ++x) {
            // The separator goes between numbers only, so a line has no trailing blanks unless
            // lineEnd brings them.
            if (x > 1)
                text += separator;
            text += std::to_string(cells[Slot(x, y)]);
        }
        text += lineEnd;
    }
    return text;
}

// A row of 19 numbers, with `replacement` put in place of number `at` (1-based)
// when given.
std::string RowText(int at = 0, const std::string& replacement = "") {
    std::string text;
    for (int i = 1; i <= 19; ++i) {
        if (i > 1)
            text += ' ';
        // The default 0 matches no position, because i starts at 1, and the row is then plain 1 to
        // 19. The same goes for 20.
        text += i == at ? replacement : std::to_string(i);
    }
    return text;
}

std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

// ---- one row

TEST(ParseRow, ReadsNineteenNumbersInAnyAcceptedSpelling) {
    struct Case {
        const char* what;
        std::string line;
        std::int32_t first, last;
    };
    // Dropping the first characters of a row makes room for other spellings: substr(2) removes "1
    // " and substr(4) removes "1 2 ", and the text in front puts the same count of numbers back,
    // so each line still holds nineteen.
    const Case cases[] = {
        {"spaces", RowText(), 1, 19},
        {"tabs and runs of blanks", "\t 1\t\t2  " + RowText().substr(4) + " \t", 1, 19},
        {"Windows line end", RowText() + "\r", 1, 19},
        {"blanks before the line end", RowText() + "  \r", 1, 19},
        {"signs and leading zeros", "+7 " + RowText(19, "-007").substr(2), 7, -7},
        {"negative zero", "-0 " + RowText(19, "+0").substr(2), 0, 0},
        {"the signed 32-bit limits", "-2147483648 " + RowText(19, "2147483647").substr(2), INT32_MIN,
         INT32_MAX},
        {"codes above a byte", "256 " + RowText(19, "65536").substr(2), 256, 65536},
    };
    for (const Case& c : cases) {
        std::array<std::int32_t, 19> row{};
        const auto fault = solve_board::ParseRow(c.line, row);
        EXPECT_FALSE(fault.has_value()) << c.what << ": " << fault.value_or("");
        EXPECT_EQ(row.front(), c.first) << c.what;
        EXPECT_EQ(row.back(), c.last) << c.what;
        // The tenth number is left as it was in all these lines, so a token lost or split near the
        // front would shift it and show here.
        EXPECT_EQ(row[9], 10) << c.what;
    }
}

TEST(ParseRow, NamesTheFirstFault) {
    struct Case {
        std::string line;
        std::string fault;
    };
    // Each line has one fault except the last, which has both a bad token and a twentieth entry:
    // RowText(20, "") changes nothing, and the added "x" must be reported instead of the count.
    // The row of forty z's fixes the cut at 24 characters followed by "...", and the '\r' in
    // mid-line fixes the escape for control characters in the message.
    const Case cases[] = {
        {RowText(3, "x"), "number 3: \"x\" is not an integer"},
        {RowText(1, "12abc"), "number 1: \"12abc\" is not an integer"},
        {RowText(2, "1.5"), "number 2: \"1.5\" is not an integer"},
        {RowText(2, "0x10"), "number 2: \"0x10\" is not an integer"},
        {RowText(4, "-"), "number 4: \"-\" is not an integer"},
        {RowText(4, "+"), "number 4: \"+\" is not an integer"},
        {RowText(4, "+-4"), "number 4: \"+-4\" is not an integer"},
        {RowText(4, "--4"), "number 4: \"--4\" is not an integer"},
        {RowText(5, "3,4"), "number 5: \"3,4\" is not an integer"},
        {RowText(10, "10\r"), "number 10: \"10\\x0D\" is not an integer"},  // '\r' only at the end
        {RowText(6, "2147483648"), "number 6: \"2147483648\" is outside the signed 32-bit range"},
        {RowText(6, "-2147483649"), "number 6: \"-2147483649\" is outside the signed 32-bit range"},
        {RowText(6, "99999999999999999999"),
         "number 6: \"99999999999999999999\" is outside the signed 32-bit range"},
        {RowText(7, std::string(40, 'z')), "number 7: \"" + std::string(24, 'z') + "...\" is not an integer"},
        {RowText() + " 20", "expected 19 numbers, found 20"},
        {RowText().substr(0, RowText().rfind(' ')), "expected 19 numbers, found 18"},
        {"", "expected 19 numbers, found 0"},
        {RowText(20, "") + " x", "number 20: \"x\" is not an integer"},  // a bad token beats the count
    };
    for (const Case& c : cases) {
        std::array<std::int32_t, 19> row{};
        EXPECT_EQ(solve_board::ParseRow(c.line, row).value_or("(accepted)"), c.fault) << c.line;
    }
}

// ---- whole inputs

TEST(ReadAllBoards, ReadsBoardsSeparatedByAnyBlankLines) {
    const BoardCells a = MakeBoard({{1, 1, 1}, {5, 1, 1}, {19, 11, -3}});
    const BoardCells b = MakeBoard({{2, 3, 70000}}, true);
    const BoardCells c = MakeBoard({});
    // Boards b and c follow each other with no blank line between them, so the reader has to end a
    // board by its eleventh row and not by a separator. Each board also uses its own separator and
    // line ending.
    const std::string text = "\n \t\n" + BoardText(a) + "\n\n\r\n  \n" + BoardText(b, "\t", "\r\n") +
                             BoardText(c, "  ", " \n") + "\n\n";
    const auto result = ReadAllBoards(text);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.boards.size(), 3u);
    EXPECT_EQ(result.boards[0], a);
    EXPECT_EQ(result.boards[1], b);
    EXPECT_EQ(result.boards[2], c);
}

TEST(ReadAllBoards, AcceptsInputWithoutBoards) {
    // The last text ends in blanks without a line end, so an unfinished blank line must not count
    // as the start of a board.
    for (const std::string text : {"", "\n", "  \n\t\n\r\n", "\n\n   "}) {
        const auto result = ReadAllBoards(text);
        EXPECT_EQ(result.error, "") << text;
        EXPECT_TRUE(result.boards.empty()) << text;
    }
}

TEST(ReadAllBoards, LastLineNeedsNoLineEnd) {
    std::string text = BoardText(MakeBoard({{19, 11, 4}}));
    // Only the final line feed goes. The 4 in the last cell is the last character left, so a
    // reader that lost the unfinished line would fail below.
    text.pop_back();
    const auto result = ReadAllBoards(text);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.boards.size(), 1u);
    EXPECT_EQ(result.boards[0][Slot(19, 11)], 4);
}

TEST(ReadAllBoards, StopsAtTheFirstFaultNamingBoardAndLine) {
    const std::string good = Lines(11, RowText());
    struct Case {
        const char* what;
        std::string text;
        std::size_t boardsBefore;
        std::string error;
    };
    const Case cases[] = {
        {"bad token in the first row", RowText(2, "a") + "\n" + Lines(10, RowText()), 0,
         "board 1, line 1: row 1, number 2: \"a\" is not an integer"},
        {"bad token in board 2 after blank lines", good + "\n\n" + Lines(4, RowText()) + RowText(19, "q") + "\n", 1,
         "board 2, line 18: row 5, number 19: \"q\" is not an integer"},
        {"value too large", good + Lines(10, RowText()) + RowText(1, "4294967296") + "\n", 1,
         "board 2, line 22: row 11, number 1: \"4294967296\" is outside the signed 32-bit range"},
        {"short line", good + good + RowText().substr(0, 20) + "\n", 2,
         "board 3, line 23: row 1, expected 19 numbers, found 10"},
        {"long line", "\n" + RowText() + " 0\n", 0, "board 1, line 2: row 1, expected 19 numbers, found 20"},
        {"cut short", good + "\n" + Lines(7, RowText()), 1, "board 2, line 20: the input ends after row 7 of 11"},
        {"cut short without a final line end", good + Lines(2, RowText()) + RowText(), 1,
         "board 2, line 15: the input ends after row 3 of 11"},
        {"blank line inside a board", Lines(6, RowText()) + "\n" + Lines(5, RowText()), 0,
         "board 1, line 7: blank line after row 6 of 11 (a board is 11 consecutive lines)"},
        {"twelve rows", Lines(12, RowText()), 1, "board 2, line 13: the input ends after row 1 of 11"},
    };
    for (const Case& c : cases) {
        const auto result = ReadAllBoards(c.text);
        EXPECT_EQ(result.boards.size(), c.boardsBefore) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
    }
}

TEST(BoardReader, ReadsNothingAfterAFault) {
    // Twenty-one good rows follow the bad one, enough for a full board, so a reader that carried
    // on after the fault would return true on the second call.
    std::istringstream input(RowText(1, "x") + "\n" + Lines(10, RowText()) + Lines(11, RowText()));
    solve_board::BoardReader reader(input);
    BoardCells cells{};
    EXPECT_FALSE(reader.Next(cells));
    // Kept as a copy, so the last check compares the text from before the second call with the
    // text after it.
    const std::string error = reader.Error();
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(reader.Next(cells));
    EXPECT_EQ(reader.Error(), error);
}

// ---- clicks back to cells

TEST(CellOfClick, InvertsTheClickParameterOfEveryCell) {
    // Goes there and back for all 209 cells, so an error in the spacing of either direction shows
    // at the first cell it affects.
    for (std::int32_t y = 1; y <= 11; ++y)
        for (std::int32_t x = 1; x <= 19; ++x) {
            const auto cell = solve_board::CellOfClick(TileClickParam(TilePoint{x, y}));
            ASSERT_TRUE(cell.has_value()) << x << "," << y;
            EXPECT_EQ(cell->x, x);
            EXPECT_EQ(cell->y, y);
        }
}

TEST(CellOfClick, KnownParametersAndMisses) {
    struct Case {
        std::int64_t lParam;
        int x, y;  // 0, 0: no cell
    };
    // The low 16 bits hold the horizontal position and the next 16 the vertical one. Cell centres
    // lie 31 pixels apart across and 34 down, starting at (29, 197): column 19 is 29 + 18 * 31 =
    // 587, and row 11 is 197 + 10 * 34 = 537. The misses for column 20, row 12 and row 0 continue
    // that spacing just outside the board. The value beyond 32 bits has the low half of a valid
    // click on (1,1), so cutting it to 32 bits would wrongly give a cell.
    const Case cases[] = {
        {0x00C5001D, 1, 1},                 // (29, 197)
        {0x0219024B, 19, 11},               // (587, 537)
        {0x00C5001E, 0, 0},                 // one pixel right of a centre
        {0x00C6001D, 0, 0},                 // one pixel below
        {(197 << 16) + 618, 0, 0},          // column 20
        {(571 << 16) + 29, 0, 0},           // row 12
        {(163 << 16) + 29, 0, 0},           // row 0
        {0x1'00C5001D, 0, 0},               // beyond 32 bits
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        const auto cell = solve_board::CellOfClick(c.lParam);
        if (c.x == 0) {
            EXPECT_FALSE(cell.has_value()) << std::hex << c.lParam;
        } else {
            // ASSERT, not EXPECT, because the next lines read through the optional.
            ASSERT_TRUE(cell.has_value()) << std::hex << c.lParam;
            EXPECT_EQ(cell->x, c.x);
            EXPECT_EQ(cell->y, c.y);
        }
    }
}

// ---- whole runs

std::vector<std::array<int, 4>> AsNumbers(const std::vector<RemovedPair>& pairs) {
    // Plain arrays compare with == and are printed number by number when a check fails, which
    // keeps the expected lists short.
    std::vector<std::array<int, 4>> out;
    for (const RemovedPair& p : pairs)
        out.push_back({p.first.x, p.first.y, p.second.x, p.second.y});
    return out;
}

class SolveBoardTest : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite, so both run tests use the same attached fake
    // game.
    static void SetUpTestSuite() { solve_board::AttachFakeGame(); }
};

TEST_F(SolveBoardTest, RemovesPairsInTheOrderWorkedOutByHand) {
    struct Case {
        const char* what;
        BoardCells board;
        std::vector<std::array<int, 4>> pairs;
    };
    // In "first twin in scan order" the tile at (1,1) could also go with its neighbour (1,2), but
    // slot 2 comes before slot 19, so (3,1) is taken and (1,2) stays alone. In "whole 32-bit
    // codes" 256 and 0x10000 have the same low byte, so comparing bytes would pair them first. In
    // the last case (2,1) is filled, and the only way round it would run above row 1, outside the
    // grid.
    const Case cases[] = {
        {"empty board", MakeBoard({}), {}},
        // (1,1)-(5,1) is taken first, through row 2, although the 2s between
        // them are a straight pair.
        {"outer pair first",
         MakeBoard({{1, 1, 1}, {5, 1, 1}, {2, 1, 2}, {4, 1, 2}, {1, 3, 3}, {5, 3, 3}}),
         {{1, 1, 5, 1}, {2, 1, 4, 1}, {1, 3, 5, 3}}},
        // Walled in: the 1s become a straight pair once the 2s are gone.
        {"inner pair frees the outer", MakeBoard({{1, 1, 1}, {4, 1, 1}, {2, 1, 2}, {3, 1, 2}}, true),
         {{2, 1, 3, 1}, {1, 1, 4, 1}}},
        {"first twin in scan order", MakeBoard({{1, 1, 1}, {3, 1, 1}, {1, 2, 1}}), {{1, 1, 3, 1}}},
        {"lone tile passed over", MakeBoard({{1, 1, 9}, {3, 1, 4}, {5, 1, 4}}), {{3, 1, 5, 1}}},
        {"whole 32-bit codes", MakeBoard({{1, 1, 256}, {2, 1, 0x10000}, {3, 1, INT32_MIN}, {5, 1, INT32_MIN}}),
         {{3, 1, 5, 1}}},
        {"no path around the outside", MakeBoard({{1, 1, 5}, {3, 1, 5}}, true), {}},
    };
    for (const Case& c : cases) {
        int passes = 0;
        const auto removed = solve_board::SolveBoard(c.board, &passes);
        EXPECT_EQ(AsNumbers(removed), c.pairs) << c.what;
        // The pass that finds nothing counts too: an empty board takes one pass, and three pairs
        // take four.
        EXPECT_EQ(passes, static_cast<int>(c.pairs.size()) + 1) << c.what;
    }
}

// ---- against a reference written from the rules alone

// Whether a and b can be joined by at most three straight legs through empty
// cells inside the grid: the cells reached with one leg, then two, then three.
bool ReferenceLinks(const BoardCells& cells, int ax, int ay, int bx, int by) {
    std::array<bool, 209> reached{};
    // Holds the cells where the next leg may start. At first that is only a's own cell, which may
    // be occupied.
    std::vector<std::array<int, 2>> frontier{{ax, ay}};
    constexpr int dx[] = {1, -1, 0, 0};
    constexpr int dy[] = {0, 0, 1, -1};
    // With (2,1) blocked and the rest empty, (1,1) reaches (5,1) on the third leg: down to (1,2),
    // right to (5,2), then up.
    for (int leg = 1; leg <= 3; ++leg) {
        std::vector<std::array<int, 2>> next;
        for (const auto& [px, py] : frontier)
            for (int d = 0; d < 4; ++d)
                for (int x = px + dx[d], y = py + dy[d]; x >= 1 && x <= 19 && y >= 1 && y <= 11;
                     x += dx[d], y += dy[d]) {
                    // Tested before the check for an occupied cell, because b holds a tile itself
                    // and would otherwise stop the leg just short of it.
                    if (x == bx && y == by)
                        return true;
                    if (cells[Slot(x, y)] != 0)
                        break;
                    // A cell already reached is not queued again, since it was reached with no
                    // more legs than now. The leg still slides on through it, because cells beyond
                    // may be new.
                    if (!reached[Slot(x, y)]) {
                        reached[Slot(x, y)] = true;
                        next.push_back({x, y});
                    }
                }
        // Replaced only after the whole leg is done; adding to frontier during the loop would mix
        // leg counts and upset the iteration.
        frontier = std::move(next);
    }
    return false;
}

// The pairs a run removes: each time the first tile in scan order that has a
// joinable twin, with its first joinable twin in scan order.
std::vector<std::array<int, 4>> ReferenceRun(BoardCells cells) {
    std::vector<std::array<int, 4>> pairs;
    // After each removal the scan starts again from slot 0, since the two emptied cells may open a
    // path for a tile passed over earlier. Each round but the last clears two tiles, so the loop
    // ends.
    for (bool found = true; found;) {
        found = false;
        for (int k = 0; k < 209 && !found; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            if (cells[slot] == 0)
                continue;
            // Starting at 0 cannot pick a twin before k: a path works in both directions, so that
            // twin would already have been taken as the first tile.
            for (int j = 0; j < 209 && !found; ++j) {
                const auto twin = static_cast<std::size_t>(j);
                // The cheap comparisons come first, so the path search runs only for equal codes.
                // A slot turns back into coordinates by division: slot 20 gives x = 20 % 19 + 1 =
                // 2 and y = 20 / 19 + 1 = 2.
                if (j == k || cells[twin] != cells[slot] ||
                    !ReferenceLinks(cells, k % 19 + 1, k / 19 + 1, j % 19 + 1, j / 19 + 1))
                    continue;
                pairs.push_back({k % 19 + 1, k / 19 + 1, j % 19 + 1, j / 19 + 1});
                cells[slot] = cells[twin] = 0;
                found = true;
            }
        }
    }
    return pairs;
}

// `pairs` pairs of `kinds` codes (each kind used for pairs / kinds pairs,
// spread evenly) shuffled over the 209 cells, the rest empty.
BoardCells RandomBoard(std::mt19937& random, int pairs, int kinds) {
    std::vector<std::int32_t> codes(209, 0);
    // Codes start at 1 because 0 means empty: with 26 kinds, pair 0 gets code 1, pair 25 gets 26
    // and pair 26 gets 1 again. At most 104 pairs fit, the last filling slots 206 and 207; more
    // would write past the end.
    for (int i = 0; i < pairs; ++i)
        codes[static_cast<std::size_t>(2 * i)] = codes[static_cast<std::size_t>(2 * i + 1)] = 1 + i % kinds;
    // The standard fixes the numbers mt19937 yields but not how shuffle uses them, so another
    // standard library may produce different boards from the same seed.
    std::shuffle(codes.begin(), codes.end(), random);
    BoardCells cells{};
    std::copy(codes.begin(), codes.end(), cells.begin());
    return cells;
}

TEST_F(SolveBoardTest, AgreesWithAReferenceOnSeededBoards) {
    struct Shape {
        int pairs, kinds, boards;
    };
    // From crowded to sparse: 104 pairs leave a single empty cell, 52 leave 105 and 20 leave 169.
    // Fewer kinds give each tile more possible twins, which tests the scan order: 104 pairs of 4
    // kinds put each code on 52 tiles.
    const Shape shapes[] = {{104, 26, 40}, {104, 104, 20}, {104, 4, 20}, {52, 13, 40}, {20, 5, 40}};
    // One generator serves all the shapes in turn, so changing the number of boards in one shape
    // changes the boards of those after it.
    std::mt19937 random(20240611);
    int pairsChecked = 0;
    for (const Shape& shape : shapes)
        for (int n = 0; n < shape.boards; ++n) {
            const BoardCells board = RandomBoard(random, shape.pairs, shape.kinds);
            const auto expected = ReferenceRun(board);
            // Stops at the first difference and prints that board in the tool's own input format,
            // ready to be run alone.
            ASSERT_EQ(AsNumbers(solve_board::SolveBoard(board)), expected)
                << shape.pairs << " pairs of " << shape.kinds << " kinds, board " << n << ":\n"
                << BoardText(board);
            pairsChecked += static_cast<int>(expected.size());
        }
    // Two empty lists also agree, so this makes sure that at least one pair was really compared.
    EXPECT_GT(pairsChecked, 0);
}

}  // namespace
