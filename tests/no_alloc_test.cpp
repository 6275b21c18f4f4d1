// The link rules run inside every pass of the search, hundreds of times a
// command: they must not allocate. This executable links a global operator new
// that counts every allocation (replaced_allocator.cpp).
#include <gtest/gtest.h>

#include <random>

#include "board.h"
#include "link_rules.h"
#include "replaced_allocator.h"

namespace {

TEST(LinkRulesAllocationTest, CanLinkAllocatesNothing) {
    CreateBoard();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> code(0, 3), column(1, 19), row(1, 11);
    std::int32_t linked = 0;
    for (int board = 0; board < 50; ++board) {
        for (std::int32_t k = 1; k <= BoardCellCount; ++k)
            WriteCell(k, code(random));
        const std::size_t before = AllocationCount();
        for (int pair = 0; pair < 200; ++pair) {
            const TilePoint first{column(random), row(random)};
            const TilePoint second{column(random), row(random)};
            linked += CanLink(first, second) ? 1 : 0;
        }
        EXPECT_EQ(AllocationCount(), before) << "board " << board;
    }
    EXPECT_GT(linked, 0) << "the boards must exercise paths that link";
    ReleaseBoard();
}

}  // namespace
