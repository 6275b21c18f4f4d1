// The board copy: addressing, a fresh board, and range-checked access.
#include "board_fixture.h"

namespace {

// Cells are numbered from 1, a whole row of 19 at a time, so the expected index is (row - 1) * 19
// + column. For (7, 3) that is 38 + 7 = 45, and for the last cell (19, 11) it is 190 + 19 = 209.
TEST(CellIndexTest, CountsRowByRowFromOne) {
    struct Case {
        std::int32_t column, row, index;
    };
    const Case cases[] = {{1, 1, 1}, {19, 1, 19}, {1, 2, 20}, {7, 3, 45}, {19, 11, 209}};
    for (const Case& c : cases) {
        EXPECT_EQ(CellIndex(c.column, c.row), c.index) << c.column << "," << c.row;
        EXPECT_EQ(CellIndex(TilePoint{c.column, c.row}), c.index);
    }
}

using BoardGridTest = BoardTest;

TEST_F(BoardGridTest, FreshBoardIsEmptyAndRecordsItsDimensions) {
    EXPECT_EQ(Board->firstDimension, 19);
    EXPECT_EQ(Board->secondDimension, 11);
    EXPECT_EQ(Cells(), std::vector<std::int32_t>(209, 0));
}

TEST_F(BoardGridTest, CellsKeepWholeSignedCodes) {
    WriteCell(1, 7);
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    WriteCell(209, -2147483647 - 1);
    WriteCell(CellIndex(5, 2), 2147483647);
    EXPECT_EQ(ReadCell(1), 7);
    EXPECT_EQ(ReadCell(209), -2147483647 - 1);
    EXPECT_EQ(ReadCell(TilePoint{5, 2}), 2147483647);
    // CellIndex(5, 2) is 24, so the code sits in array element 23: the array counts from 0, the
    // index from 1.
    EXPECT_EQ(Board->cells[CellIndex(5, 2) - 1], 2147483647) << "cells are stored row by row";
}

TEST_F(BoardGridTest, CreatingAgainGivesAnEmptyBoard) {
    WriteCell(100, 3);
    CreateBoard();
    EXPECT_EQ(ReadCell(100), 0);
}

TEST_F(BoardGridTest, AccessOutsideTheGridRaisesOneOfTwoFaults) {
    for (const std::int32_t k : {0, -1, -2147483647 - 1}) {
        EXPECT_THROW(ReadCell(k), CellIndexBelowOne) << k;
        EXPECT_THROW(WriteCell(k, 1), CellIndexBelowOne) << k;
    }
    for (const std::int32_t k : {210, 229, 2147483647}) {
        EXPECT_THROW(ReadCell(k), CellIndexAboveCount) << k;
        EXPECT_THROW(WriteCell(k, 1), CellIndexAboveCount) << k;
    }
    // The two ends of the range, 1 and 209, are still accepted.
    EXPECT_NO_THROW(WriteCell(1, 1));
    EXPECT_NO_THROW(WriteCell(209, 1));
    EXPECT_EQ(Cells()[0] + Cells()[208], 2) << "a refused write changes nothing";
    // Two cells were filled and 209 - 2 = 207 are still 0, so none of the refused writes landed
    // elsewhere in the grid.
    EXPECT_EQ(std::count(Board->cells, Board->cells + 209, 0), 207);
}

}  // namespace
