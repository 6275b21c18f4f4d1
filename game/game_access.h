// Finding the running game and copying its board into the Board.
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop.h"

// The title of the game's top-level window.
inline constexpr std::u16string_view GameWindowTitle = u"QQ游戏 - 连连看角色版";
// Where the game keeps its board: 209 bytes, one tile code per cell, row by row.
inline constexpr std::string_view BoardAddressText = "0012A480";

// Set by AttachGame: the game's window (0 when not found) and the id of the
// process that owns it (0 when not found).
extern WindowHandle GameWindow;
extern std::int32_t GameProcessId;

void AttachGame();
// Overwrites all 209 cells of the Board with the game's board.
void ReadBoard();
// The byte at `address` in process `processId`, 0-255; 0 when it cannot be read.
std::int32_t ReadGameByte(std::int32_t processId, std::int32_t address);
