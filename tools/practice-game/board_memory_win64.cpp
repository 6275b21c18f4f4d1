#include "board_memory.h"

// GameBoardAddress in a 64-bit process. Windows usually leaves it free, and
// then it is asked for (Wine 10 leaves it free too). Wine 8 puts its main
// thread's stack reservation there (with MinGW's 2 MB stack); it is then used
// as it is, but only after checking that the pages belong to the stack
// allocation the stack pointer lives in, are committed and writable, and lie
// far below the stack pointer, out of reach of anything this shallow program
// calls.
//
// The memory is claimed once per process: asked for again, the address is
// already ours, committed but not the stack's, and would be refused.
namespace {
std::uint8_t* ClaimOnce() {
    void* wanted = reinterpret_cast<void*>(GameBoardAddress);
    if (VirtualAlloc(wanted, GameBoardBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) != nullptr)
        return static_cast<std::uint8_t*>(wanted);
    MEMORY_BASIC_INFORMATION board{};
    if (VirtualQuery(wanted, &board, sizeof board) == 0 || board.State != MEM_COMMIT ||
        board.Protect != PAGE_READWRITE)
        return nullptr;
    const auto end = reinterpret_cast<std::uintptr_t>(board.BaseAddress) + board.RegionSize;
    if (end < GameBoardAddress + GameBoardBytes)
        return nullptr;
    int probe = 0;
    MEMORY_BASIC_INFORMATION stack{};
    if (VirtualQuery(&probe, &stack, sizeof stack) == 0 || stack.AllocationBase != board.AllocationBase)
        return nullptr;
    const auto stackPointer = reinterpret_cast<std::uintptr_t>(&probe);
    if (stackPointer < GameBoardAddress + 0x40000)
        return nullptr;
    return static_cast<std::uint8_t*>(wanted);
}
}  // namespace

std::uint8_t* ClaimGameBoardMemory() {
    static std::uint8_t* const board = ClaimOnce();
    return board;
}
