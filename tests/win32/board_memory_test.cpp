// The game's board memory as the programs that play the game's part claim it:
// the game's own address, writable, and the same memory whoever asks and
// however often (MainWindow's tests claim it once per case, and a second
// claim must not find the first one's pages in its way).
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "board_memory.h"

namespace {

TEST(BoardMemory, IsTheGamesAddressOnEveryCallFromEveryThread) {
    auto* const game = reinterpret_cast<std::uint8_t*>(GameBoardAddress);
    std::uint8_t* first = ClaimGameBoardMemory();
    ASSERT_EQ(first, game);
    for (std::size_t i = 0; i < GameBoardBytes; ++i)
        first[i] = static_cast<std::uint8_t>(i * 7 + 1);

    EXPECT_EQ(ClaimGameBoardMemory(), game) << "a second call in the same thread";
    std::uint8_t* fromThread = nullptr;
    std::thread([&fromThread] { fromThread = ClaimGameBoardMemory(); }).join();
    EXPECT_EQ(fromThread, game) << "a call from another thread";

    for (std::size_t i = 0; i < GameBoardBytes; ++i)
        ASSERT_EQ(game[i], static_cast<std::uint8_t>(i * 7 + 1)) << "byte " << i;
}

}  // namespace
