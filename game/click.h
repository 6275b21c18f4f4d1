// Clicking tiles of the game: the pixel centre of a cell and the
// left-button-down messages sent to the game window.
#pragma once

#include <cstdint>

#include "board.h"

// Centre of the tile at (column, row) in the game window's client area: the
// board's top-left corner is at (13, 180) and tiles are 31 x 34 pixels.
std::int32_t TileCentreX(std::int32_t column);
std::int32_t TileCentreY(std::int32_t row);
// The message parameter for a click at a tile: X in the low 16 bits, Y above.
std::int32_t TileClickParam(const TilePoint& tile);

// Sends GameWindow a left-button-down at first, then at second. Always 1.
std::int32_t ClickPair(const TilePoint& first, const TilePoint& second);
