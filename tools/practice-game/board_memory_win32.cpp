#include "board_memory.h"

// GameBoardAddress in a 32-bit process. Under Wine, the 64 KB granule that
// holds it also holds a small block of Wine's own start-up (at 0x120000), so
// VirtualAlloc there fails (error 487), and the main thread's stack lies far
// above it. So the address is part of the program's own image: the programs
// that use this are linked without ASLR at base 0x100000, with the section
// .board first of all (llk_game_board_memory in CMakeLists.txt). .board is
// one zero-filled area of BoardAreaBytes from 0x101000, which spans the
// address whatever the size of the program's code. Before it is used,
// VirtualQuery must show the address inside that area, committed, writable,
// and in this program's image: a loader that put the image elsewhere leaves
// the address to memory that is not ours.

#define LLK_BOARD_AREA_BYTES 0x40000
#define LLK_TEXT(x) LLK_TEXT_OF(x)
#define LLK_TEXT_OF(x) #x

namespace {
constexpr std::uintptr_t BoardAreaBytes = LLK_BOARD_AREA_BYTES;
constexpr std::uintptr_t PageBytes = 0x1000;
}  // namespace

// Zero-filled ("b") and writable ("w"): it takes no room in the file. C++ has
// no way to name the section flags of a zero-initialized array.
extern "C" std::uint8_t boardArea[BoardAreaBytes];
asm(".section .board,\"bw\"\n"
    "\t.globl _boardArea\n"
    "_boardArea:\n"
    "\t.space " LLK_TEXT(LLK_BOARD_AREA_BYTES) "\n"
    "\t.text\n");

std::uint8_t* ClaimGameBoardMemory() {
    const auto area = reinterpret_cast<std::uintptr_t>(boardArea);
    // The whole page of the board: --no-access makes it unreadable.
    const std::uintptr_t page = GameBoardAddress & ~(PageBytes - 1);
    if (page < area || page + PageBytes > area + BoardAreaBytes)
        return nullptr;
    MEMORY_BASIC_INFORMATION board{};
    if (VirtualQuery(reinterpret_cast<void*>(GameBoardAddress), &board, sizeof board) == 0 ||
        board.State != MEM_COMMIT || board.Type != MEM_IMAGE ||
        board.AllocationBase != static_cast<void*>(GetModuleHandleW(nullptr)) ||
        (board.Protect & (PAGE_READWRITE | PAGE_WRITECOPY)) == 0)
        return nullptr;
    return boardArea + (GameBoardAddress - area);
}
