// Shared by the fake game and the Win32 tests: the place a game keeps its
// board (0x0012A480) made writable in this process, and the board the fake
// game starts with.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

inline constexpr std::uintptr_t GameBoardAddress = 0x0012A480;

// The 209 bytes at GameBoardAddress in this process, ready for writing; null
// when that address cannot be had. A 32-bit Windows process finds it free or
// asks for it; a 64-bit process under Wine has its main thread's stack reserve
// there (committed, a megabyte below anything a shallow program touches), and
// then uses it as it is, provided the stack pointer is far above.
inline std::uint8_t* ClaimGameBoardMemory() {
    void* wanted = reinterpret_cast<void*>(GameBoardAddress);
    if (VirtualAlloc(wanted, 209, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) != nullptr)
        return static_cast<std::uint8_t*>(wanted);
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(wanted, &info, sizeof info) == 0 || info.State != MEM_COMMIT || info.Protect != PAGE_READWRITE)
        return nullptr;
    const auto end = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    int probe = 0;
    const auto stackPointer = reinterpret_cast<std::uintptr_t>(&probe);
    if (end < GameBoardAddress + 209 || stackPointer < GameBoardAddress + 0x40000)
        return nullptr;
    return static_cast<std::uint8_t*>(wanted);
}

// The fake game's opening board: columns 1-18 of every row hold nine pairs of
// side-by-side tiles, column 19 is empty. Codes run 1, 2, ... with one pair of
// 0xFF (row 6, columns 1-2) to show that a byte reads as 255, not -1.
inline std::array<std::uint8_t, 209> FakeGameOpeningBoard() {
    std::array<std::uint8_t, 209> board{};
    for (int row = 1; row <= 11; ++row)
        for (int column = 1; column <= 18; ++column)
            board[static_cast<std::size_t>((row - 1) * 19 + column - 1)] =
                static_cast<std::uint8_t>((row - 1) * 9 + (column + 1) / 2);
    board[5 * 19 + 0] = board[5 * 19 + 1] = 0xFF;
    return board;
}
