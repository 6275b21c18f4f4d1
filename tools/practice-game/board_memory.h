// The place where the game keeps its board, 0x0012A480, made ours for writing
// in this process. Used by the practice game and by the Win32 tests that play
// the game's part themselves.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr std::uintptr_t GameBoardAddress = 0x0012A480;
inline constexpr std::size_t GameBoardBytes = 209;

// The 209 bytes at GameBoardAddress in this process, ready for writing; null
// when that address cannot be had safely. Every call in a process gives the
// same answer as the first. One way per build, chosen at link
// time: board_memory_win32.cpp (the 32-bit programs) and
// board_memory_win64.cpp.
std::uint8_t* ClaimGameBoardMemory();
