// The link rules on small boards. In each case first and second hold the same
// tile; the rest of the board is either full of tiles that occur nowhere else,
// with the named cells then emptied, or empty with the named cells occupied.
#include "board_fixture.h"
#include "link_rules.h"

namespace {

// What the cells outside the pair hold before the named ones are changed: a tile of its own in
// each, or nothing.
enum class Rest { Full, Empty };

// One board and the answer expected from each of the four rules. The three shape rules are asked
// separately, so several may be true for one pair, and canLink is true exactly when at least one
// of them is.
struct LinkCase {
    const char* name;
    Cell first, second;
    Rest rest;
    std::vector<Cell> named;  // emptied on a full board, occupied on an empty one
    bool straight, oneCorner, twoCorners, canLink;
};

// Both ends are included: Row(5, 3, 5) gives (3, 5), (4, 5) and (5, 5). If from is greater than
// to, the list is empty.
std::vector<Cell> Row(std::int32_t row, std::int32_t from, std::int32_t to) {
    std::vector<Cell> cells;
    for (std::int32_t x = from; x <= to; ++x)
        cells.push_back({x, row});
    return cells;
}

// The first list is taken by value, so the second is appended to a copy and the caller's list
// stays as it was.
std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where a one-corner path is open, LinkTwoCorners is expected to be true as well, but a free
// straight run alone does not satisfy it: on a full board with just (3, 5) to (5, 5) emptied, the
// pair (2, 5) and (6, 5) is straight and nothing else. On an open board the same pair also has a
// U-shaped way round. The cases at rows 1 and 11 fix that a path may not leave the 19 x 11 grid.
const LinkCase linkCases[] = {
    {"side by side in a row", {1, 1}, {2, 1}, Rest::Full, {}, true, false, false, true},
    {"one above the other", {4, 6}, {4, 7}, Rest::Full, {}, true, false, false, true},
    {"free row between", {2, 5}, {6, 5}, Rest::Full, Row(5, 3, 5), true, false, false, true},
    {"free row between, right to left", {6, 5}, {2, 5}, Rest::Full, Row(5, 3, 5), true, false, false, true},
    {"free column between", {7, 2}, {7, 9}, Rest::Empty, {{6, 5}, {8, 5}}, true, false, true, true},
    {"row blocked in the middle", {2, 5}, {6, 5}, Rest::Full, {{3, 5}, {5, 5}}, false, false, false, false},
    {"second is empty", {2, 5}, {6, 5}, Rest::Full, Row(5, 3, 6), false, false, false, false},
    {"same point twice", {5, 5}, {5, 5}, Rest::Empty, {}, false, false, false, false},
    {"same point twice, walled in", {5, 5}, {5, 5}, Rest::Full, {}, false, false, false, false},
    {"through the first corner", {2, 2}, {5, 5}, Rest::Full, {{3, 2}, {4, 2}, {5, 2}, {5, 3}, {5, 4}},
     false, true, true, true},
    {"through the second corner", {2, 2}, {5, 5}, Rest::Full, {{2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}},
     false, true, true, true},
    {"first corner occupied", {2, 2}, {5, 5}, Rest::Full, {{3, 2}, {4, 2}, {5, 3}, {5, 4}},
     false, false, false, false},
    {"first corner occupied, second route free", {2, 2}, {5, 5}, Rest::Full,
     {{3, 2}, {4, 2}, {5, 3}, {5, 4}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}}, false, true, true, true},
    {"one leg blocked next to second", {2, 2}, {5, 5}, Rest::Full, {{3, 2}, {4, 2}, {5, 2}, {5, 3}},
     false, false, false, false},
    {"corner route from the bottom-left", {5, 5}, {2, 2}, Rest::Full, {{3, 2}, {4, 2}, {5, 2}, {5, 3}, {5, 4}},
     false, true, true, true},
    {"open board, same row", {2, 5}, {6, 5}, Rest::Empty, {}, true, false, true, true},
    {"U below the row", {3, 4}, {7, 4}, Rest::Full, Join({{4, 4}, {6, 4}}, Row(5, 3, 7)),
     false, false, true, true},
    {"U above the row", {3, 4}, {7, 4}, Rest::Full, Join({{4, 4}, {6, 4}}, Row(3, 3, 7)),
     false, false, true, true},
    {"only a path above the top row", {1, 1}, {3, 1}, Rest::Full, {}, false, false, false, false},
    {"top row pair on an open board", {1, 1}, {3, 1}, Rest::Empty, {{2, 1}}, false, false, true, true},
    {"bottom corners under a free row 10", {1, 11}, {19, 11}, Rest::Full, Row(10, 1, 19),
     false, false, true, true},
    {"only a path below the bottom row", {1, 11}, {19, 11}, Rest::Full, {}, false, false, false, false},
    {"right, down, right", {2, 2}, {8, 6}, Rest::Full,
     {{3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}, false, false, true, true},
    {"left, up, left", {8, 6}, {2, 2}, Rest::Full,
     {{3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}, false, false, true, true},
    {"corners of the grid on an open board", {1, 1}, {19, 11}, Rest::Empty, {}, false, true, true, true},
};

// BoardTest is already a test class, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second testing::Test base.
class LinkRulesTest : public BoardTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkRulesTest, AnswersEachShapeOfPath) {
    const LinkCase& c = GetParam();
    if (c.rest == Rest::Full)
        FillUnique();
    // Code 7 replaces the fill codes, which start at 1001, so the pair matches each other and no
    // other tile.
    Set({c.first, c.second}, 7);
    // The named cells are changed after the pair is placed. "second is empty" relies on this: its
    // row from 3 to 6 includes (6, 5), the second cell itself. On an empty board each blocker gets
    // 500 plus its index, so no two blockers match.
    for (const Cell& cell : c.named)
        WriteCell(CellIndex(cell.x, cell.y), c.rest == Rest::Full ? 0 : 500 + CellIndex(cell.x, cell.y));
    const std::vector<std::int32_t> before = Cells();
    const TilePoint first{c.first.x, c.first.y};
    const TilePoint second{c.second.x, c.second.y};

    EXPECT_EQ(LinkStraight(first, second), c.straight);
    EXPECT_EQ(LinkOneCorner(first, second), c.oneCorner);
    EXPECT_EQ(LinkTwoCorners(first, second), c.twoCorners);
    EXPECT_EQ(CanLink(first, second), c.canLink);
    // The swapped question is asked just for two different, occupied cells. Swapping "second is
    // empty" would put the empty cell first, and the table states no answer for that.
    const bool twoTiles = (c.first.x != c.second.x || c.first.y != c.second.y) && ReadCell(first) != 0 &&
                          ReadCell(second) != 0;
    if (twoTiles) {
        EXPECT_EQ(CanLink(second, first), c.canLink) << "the answer does not depend on the order";
    }
    EXPECT_EQ(Cells(), before) << "the rules only read the board";
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(first, (TilePoint{c.first.x, c.first.y}));
}

// CaseName turns each character that is not a letter or digit into an underscore, so "right, down,
// right" becomes right__down__right. Two case names must not become equal that way, because
// GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(Boards, LinkRulesTest, testing::ValuesIn(linkCases),
                         CaseName<LinkCase>);

// Tiles in the same row or column are never a one-corner pair, whatever lies
// between them: that shape belongs to the straight test.
TEST_F(BoardTest, OneCornerNeedsTwoDifferentRowsAndColumns) {
    struct Case {
        Cell first, second;
    };
    // A row pair in both directions and a column pair running the full height, then one taken
    // upwards.
    const Case cases[] = {{{2, 5}, {6, 5}}, {{6, 5}, {2, 5}}, {{4, 1}, {4, 11}}, {{9, 8}, {9, 3}}};
    for (const Case& c : cases) {
        // Each pair is tried with nothing between its tiles and with every other cell occupied;
        // the answer must be no both times.
        for (const bool openBetween : {true, false}) {
            // The board is made anew for each pass, because the tiles of the previous one would
            // otherwise still lie on it.
            CreateBoard();
            if (!openBetween)
                FillUnique();
            Set({c.first, c.second}, 7);
            EXPECT_FALSE(LinkOneCorner({c.first.x, c.first.y}, {c.second.x, c.second.y}))
                << c.first.x << "," << c.first.y << " - " << c.second.x << "," << c.second.y;
        }
    }
}

}  // namespace
