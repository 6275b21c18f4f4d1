// The practice game's rules. Its path check is compared with the program's own
// link rules on random boards: the two are written independently, so a fault
// in either shows up as a disagreement.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "board.h"
#include "link_rules.h"
#include "practice_rules.h"

namespace {

using practice::Cell;
using practice::Cells;
using practice::ClickResult;

// Fills the board with everyOtherCode first and writes the listed tiles over it. The order
// matters: a listed code of 0 then cuts an empty cell into a full board. When a cell is listed
// twice, the later entry wins.
Cells BoardWith(std::initializer_list<std::pair<Cell, int>> tiles, int everyOtherCode = 0) {
    Cells cells{};
    if (everyOtherCode != 0)
        cells.fill(static_cast<std::uint8_t>(everyOtherCode));
    for (const auto& [cell, code] : tiles)
        cells[static_cast<std::size_t>(practice::ByteOf(cell))] = static_cast<std::uint8_t>(code);
    return cells;
}

std::string CellsText(const Cells& cells) {
    std::string text;
    // A newline follows each 19th code (i = 18 gives 19 % 19 = 0), so the printed text has the 11
    // by 19 layout that ParseBoardText reads and a failing board can be fed back in.
    for (int i = 0; i < practice::CellCount; ++i)
        text += std::to_string(cells[static_cast<std::size_t>(i)]) + ((i + 1) % practice::Columns ? " " : "\n");
    return text;
}

// WriteCell and CanLink take no board argument: they work on one that lives outside the test, so
// it has to be created before either is called and is released after each test, even when an
// ASSERT ends it early.
class AgainstTheSolver : public ::testing::Test {
protected:
    void SetUp() override { CreateBoard(); }
    void TearDown() override { ReleaseBoard(); }
};

TEST_F(AgainstTheSolver, PathCheckAgreesWithCanLinkOnRandomBoards) {
    // The standard fixes the output of mt19937 for a given seed, so a disagreement comes back on
    // the same board in the next run.
    std::mt19937 random(20261212);
    for (const int percentFull : {10, 30, 50, 65, 80, 90, 97}) {
        for (int round = 0; round < 6; ++round) {
            Cells cells{};
            for (auto& cell : cells)
                cell = static_cast<std::uint8_t>(static_cast<int>(random() % 100) < percentFull ? 1 : 0);
            // WriteCell counts cells from 1 and the array from 0, so k = 1 takes byte 0. Both
            // sides must hold the same tiles before any pair is compared. BoardCellCount may not
            // exceed the 209 cells of the array, or this reads past its end.
            for (int k = 1; k <= BoardCellCount; ++k)
                WriteCell(k, cells[static_cast<std::size_t>(k - 1)]);
            // Both (i, j) and (j, i) are visited, so each pair of tiles is compared in both
            // directions.
            for (int i = 0; i < practice::CellCount; ++i)
                for (int j = 0; j < practice::CellCount; ++j) {
                    // CanJoin is defined for two different occupied cells only, so other pairs
                    // have no answer to compare.
                    if (i == j || cells[static_cast<std::size_t>(i)] == 0 || cells[static_cast<std::size_t>(j)] == 0)
                        continue;
                    // The inverse of ByteOf, written out: i = 20 gives column 20 % 19 + 1 = 2 and
                    // row 20 / 19 + 1 = 2.
                    const Cell a{i % 19 + 1, i / 19 + 1}, b{j % 19 + 1, j / 19 + 1};
                    const TilePoint first{a.column, a.row}, second{b.column, b.row};
                    ASSERT_EQ(practice::CanJoin(cells, a, b), CanLink(first, second))
                        << "(" << a.column << ", " << a.row << ") and (" << b.column << ", " << b.row << ") on\n"
                        << CellsText(cells);
                }
        }
    }
}

struct JoinCase {
    const char* what;
    Cells cells;
    Cell a, b;
    bool joined;
};

TEST(PracticePathCheck, HandBoards) {
    // A listed 0 opens a cell in a board of 9s, so each case leaves just the intended route. In
    // the three-turn case that route is down to (1,2), right to (3,2), down to (3,4), right to
    // (4,4): four legs, one too many. Opening (4,2) and (4,3) allows down, right to (4,2), down to
    // (4,4): three legs. The row 1 case is false because a path may not leave the grid.
    const JoinCase cases[] = {
        {"neighbours on a full board", BoardWith({}, 9), {4, 6}, {4, 7}, true},
        {"the same cell", BoardWith({}, 9), {4, 6}, {4, 6}, false},
        {"only around the outside of row 1", BoardWith({{{2, 1}, 5}}, 9), {1, 1}, {3, 1}, false},
        {"through row 2 on an empty board", BoardWith({{{1, 1}, 1}, {{2, 1}, 5}, {{3, 1}, 1}}), {1, 1}, {3, 1}, true},
        {"a free path with three turns only",
         BoardWith({{{1, 1}, 1}, {{4, 4}, 1}, {{1, 2}, 0}, {{2, 2}, 0}, {{3, 2}, 0}, {{3, 3}, 0}, {{3, 4}, 0}}, 9),
         {1, 1},
         {4, 4},
         false},
        {"the same with a two-turn way round through column 4",
         BoardWith({{{1, 1}, 1}, {{4, 4}, 1}, {{1, 2}, 0}, {{2, 2}, 0}, {{3, 2}, 0}, {{3, 3}, 0}, {{3, 4}, 0},
                    {{4, 2}, 0}, {{4, 3}, 0}},
                   9),
         {1, 1},
         {4, 4},
         true},
        {"right, down, right with everything else full",
         BoardWith({{{2, 2}, 1}, {{8, 6}, 1}, {{3, 2}, 0}, {{4, 2}, 0}, {{4, 3}, 0}, {{4, 4}, 0}, {{4, 5}, 0},
                    {{4, 6}, 0}, {{5, 6}, 0}, {{6, 6}, 0}, {{7, 6}, 0}},
                   9),
         {2, 2},
         {8, 6},
         true},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(practice::CanJoin(c.cells, c.a, c.b), c.joined) << c.what;
        // Joining is symmetric, but the search spreads from its first cell, so the reversed call
        // takes a different course.
        EXPECT_EQ(practice::CanJoin(c.cells, c.b, c.a), c.joined) << c.what << ", reversed";
    }
}

TEST(PracticeBoards, DealtBoardsHoldWholePairsCanBeClearedAndDependOnlyOnTheSeed) {
    for (const int pairs : {1, 10, 26, 51, 52, 104}) {
        std::vector<std::pair<Cell, Cell>> order;
        const Cells board = practice::DealBoard(7, pairs, &order);
        std::map<int, int> copies;
        for (const std::uint8_t code : board)
            if (code != 0)
                ++copies[code];
        EXPECT_EQ(practice::TilesLeft(board), 2 * pairs) << pairs << " pairs";
        // Pair number p, from 0, gets code p / 2 + 1. With 51 pairs the last one, p = 50, is alone
        // with code 26 = (51 + 1) / 2 and gives two copies; with 52 pairs code 26 has four.
        for (const auto& [code, count] : copies)
            EXPECT_EQ(count, code == (pairs + 1) / 2 && pairs % 2 ? 2 : 4) << "code " << code << ", " << pairs << " pairs";
        // Taken away last first, every dealt pair is equal and joinable in turn.
        ASSERT_EQ(order.size(), static_cast<std::size_t>(pairs));
        // A copy is emptied, because the dealt board itself is compared again below.
        Cells left = board;
        for (auto pair = order.rbegin(); pair != order.rend(); ++pair) {
            const auto a = static_cast<std::size_t>(practice::ByteOf(pair->first));
            const auto b = static_cast<std::size_t>(practice::ByteOf(pair->second));
            // Cleared cells become 0, so a cell dealt to two pairs would be caught here on its
            // second turn.
            ASSERT_NE(left[a], 0);
            ASSERT_EQ(left[a], left[b]);
            ASSERT_TRUE(practice::CanJoin(left, pair->first, pair->second)) << CellsText(left);
            left[a] = left[b] = 0;
        }
        EXPECT_EQ(practice::DealBoard(7, pairs), board);
        // This holds for seeds 7 and 8, not for any two seeds: a single pair has only 388 places
        // to lie, so another choice of seed could repeat a board.
        EXPECT_NE(practice::DealBoard(8, pairs), board);
    }
    // 500 is cut down to MaxPairs, 104, which covers 208 of the 209 cells.
    EXPECT_EQ(practice::TilesLeft(practice::DealBoard(1, 500)), 208) << "asked for too many pairs";
}

TEST(PracticeBoards, ReadsBoardFiles) {
    std::string text;
    for (int row = 1; row <= 11; ++row) {
        // Two blanks between codes and CRLF line ends check that the reader is not tied to single
        // blanks and bare newlines.
        for (int column = 1; column <= 19; ++column)
            text += std::to_string(row == 11 && column == 19 ? 255 : column) + (column < 19 ? "  " : "\r\n");
    }
    std::string error;
    const auto board = practice::ParseBoardText(text + "\n\n", error);
    ASSERT_TRUE(board) << error;
    EXPECT_EQ((*board)[0], 1);
    // Byte 20 is column 2 of row 2, so this fails if the rows are not laid end to end.
    EXPECT_EQ((*board)[20], 2);
    EXPECT_EQ((*board)[208], 255);

    const std::string row = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    std::string tenRows;
    for (int i = 0; i < 10; ++i)
        tenRows += row;
    // solve-board's reader finds the faults of form; the practice game adds
    // its own: one board, and codes that fit a byte.
    const std::string oneBoard = tenRows + row;
    // The last two texts swap one code of a good board: row.substr(1) drops the first 0, and
    // cutting two characters drops the last 0 with its newline.
    const struct {
        std::string text, error;
    } bad[] = {
        {tenRows, "board 1, line 11: the input ends after row 10 of 11"},
        {"", "no board"},
        {oneBoard + "\n" + oneBoard, "2 boards instead of one"},
        {std::string("256") + row.substr(1) + tenRows, "row 1, column 1: tile code 256 is not 0-255"},
        {tenRows + row.substr(0, row.size() - 2) + "-1\n", "row 11, column 19: tile code -1 is not 0-255"},
    };
    for (const auto& c : bad) {
        // ParseBoardText writes error only on a fault, so without this a message from the case
        // before could linger.
        error.clear();
        EXPECT_FALSE(practice::ParseBoardText(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

// The expected cells hold for a board starting at (13, 180) with tiles of 31 x 34 pixels: x = 43
// is the last pixel of column 1 and 44 the first of column 2. Pixels 12 and 179 matter because
// integer division rounds toward zero: (12 - 13) / 31 is 0 and would land in column 1 without the
// check for the left edge.
TEST(PracticeClicks, PixelsMapToTheTileUnderThem) {
    const struct {
        int x, y;
        std::optional<Cell> cell;
    } cases[] = {
        {29, 197, Cell{1, 1}},   {587, 537, Cell{19, 11}}, {13, 180, Cell{1, 1}}, {43, 213, Cell{1, 1}},
        {44, 214, Cell{2, 2}},   {601, 553, Cell{19, 11}}, {12, 197, std::nullopt}, {29, 179, std::nullopt},
        {602, 197, std::nullopt}, {29, 554, std::nullopt}, {-5, -5, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(practice::CellAt(c.x, c.y), c.cell) << c.x << ", " << c.y;
}

// Pixel centre of a tile, where the program clicks.
int X(int column) { return column * 31 - 2; }
// 163 is the board's top, 180, less one tile of 34 plus half a tile, 17, so Y(1) = 197. It must
// change together with the window's layout.
int Y(int row) { return row * 34 + 163; }

TEST(PracticeClicks, SelectRemoveAndRejectAsThePlayerSeesThem) {
    // Code 1 at (1,1) and (3,1), code 2 at (2,1) between them, code 1 at
    // (1,3), code 3 at (5,5) and (5,7) with (5,6) holding 4; row 2 and the
    // rest empty.
    Cells cells = BoardWith({{{1, 1}, 1}, {{2, 1}, 2}, {{3, 1}, 1}, {{1, 3}, 1}, {{5, 5}, 3}, {{5, 6}, 4}, {{5, 7}, 3}});
    // Play only points at the board, so clicks change cells itself, which the checks at the end
    // read.
    practice::Play play{&cells, std::nullopt};
    // An equal tile that no path reaches: walled in, the pair stays.
    Cells walled = BoardWith({{{5, 5}, 3}, {{5, 6}, 4}, {{5, 7}, 3}}, 8);
    practice::Play blocked{&walled, std::nullopt};
    EXPECT_EQ(practice::Click(blocked, X(5), Y(5)).result, ClickResult::Selected);
    const auto rejected = practice::Click(blocked, X(5), Y(7));
    EXPECT_EQ(rejected.result, ClickResult::NoPath);
    EXPECT_EQ(rejected.other, (Cell{5, 5}));
    // A rejected press still moves the selection to the tile just pressed.
    EXPECT_EQ(blocked.selected, (Cell{5, 7}));
    EXPECT_EQ(practice::TilesLeft(walled), practice::CellCount);

    // The steps share one board and one selection, so each depends on those before it and their
    // order cannot change. The first uses raw pixels, (5, 5), left of and above the tiles.
    // Pressing an empty cell while (2,1) is held must keep it held.
    const struct {
        int x, y;
        ClickResult result;
        std::optional<Cell> selectedAfter;
    } steps[] = {
        {5, 5, ClickResult::OffBoard, std::nullopt},
        {X(4), Y(4), ClickResult::Empty, std::nullopt},
        {X(1), Y(1), ClickResult::Selected, Cell{1, 1}},
        {X(1), Y(1), ClickResult::Unselected, std::nullopt},
        {X(1), Y(1), ClickResult::Selected, Cell{1, 1}},
        {X(2), Y(1), ClickResult::Different, Cell{2, 1}},
        {X(4), Y(4), ClickResult::Empty, Cell{2, 1}},
        {X(1), Y(1), ClickResult::Different, Cell{1, 1}},
        {X(3), Y(1), ClickResult::Removed, std::nullopt},  // (1,1)-(3,1) through row 2
        {X(1), Y(3), ClickResult::Selected, Cell{1, 3}},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(practice::Click(play, s.x, s.y).result, s.result) << s.x << ", " << s.y;
        EXPECT_EQ(play.selected, s.selectedAfter) << s.x << ", " << s.y;
    }
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[2], 0);
    EXPECT_EQ(cells[1], 2);
    // Seven tiles were placed and one pair removed.
    EXPECT_EQ(practice::TilesLeft(cells), 5);
    // The path runs left to (4,5), down to (4,7) and right to (5,7), three legs. The tile at (1,3)
    // has lost its equals and adds no pair.
    EXPECT_EQ(practice::JoinablePairs(cells), 1) << "(5,5) and (5,7) round (5,6)";
}

}  // namespace
