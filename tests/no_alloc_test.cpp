// The link rules run inside every pass of the search, hundreds of times a
// command: they must not allocate. This executable replaces the global
// operator new to count every allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>

#include "board.h"
#include "link_rules.h"

namespace {
std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(LinkRulesAllocationTest, CanLinkAllocatesNothing) {
    CreateBoard();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> code(0, 3), column(1, 19), row(1, 11);
    std::int32_t linked = 0;
    for (int board = 0; board < 50; ++board) {
        for (std::int32_t k = 1; k <= BoardCellCount; ++k)
            WriteCell(k, code(random));
        const std::size_t before = allocations;
        for (int pair = 0; pair < 200; ++pair) {
            const TilePoint first{column(random), row(random)};
            const TilePoint second{column(random), row(random)};
            linked += CanLink(first, second) ? 1 : 0;
        }
        EXPECT_EQ(allocations, before) << "board " << board;
    }
    EXPECT_GT(linked, 0) << "the boards must exercise paths that link";
    ReleaseBoard();
}

}  // namespace
