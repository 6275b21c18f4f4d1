// Finding the running game and copying its board into the Board.
#include "game_access.h"

#include "board.h"
#include "hex_text.h"

WindowHandle GameWindow = 0;
std::int32_t GameProcessId = 0;

void AttachGame() {
    GameWindow = FindTopLevelWindow(GameWindowTitle);
    // 0 when the window is gone, so that a command never reads whatever
    // process a stale id may name by now.
    GameProcessId = WindowProcessId(GameWindow);
}

void ReadBoard() {
    for (std::int32_t row = 1; row <= Board->secondDimension; ++row) {
        for (std::int32_t column = 1; column <= Board->firstDimension; ++column) {
            const std::int32_t k = CellIndex(column, row);
            const std::int32_t base = HexTextToInt(BoardAddressText);
            WriteCell(k, ReadGameByte(GameProcessId, base + k - 1));
        }
    }
}

std::int32_t ReadGameByte(std::int32_t processId, std::int32_t address) {
    // One open, read and close per byte: no handle outlives the read.
    const ProcessHandle process = OpenProcessForReading(processId);
    std::uint8_t value = 0;
    ReadProcessByte(process, address, value);
    CloseProcess(process);
    return value;
}
