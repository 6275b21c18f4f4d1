// Clicking tiles of the game.
#include "click.h"

#include "desktop.h"
#include "game_access.h"

// Turns 1-based cells into client-area click points and sends them in pairs; cell (1, 1) gives X
// 29 and Y 197, packed as 197 * 65536 + 29.
std::int32_t TileCentreX(std::int32_t column) { return column * 31 + 13 - 15; }

std::int32_t TileCentreY(std::int32_t row) { return row * 34 + 180 - 17; }

std::int32_t TileClickParam(const TilePoint& tile) {
    return TileCentreX(tile.x) + TileCentreY(tile.y) * 65536;
}

std::int32_t ClickPair(const TilePoint& first, const TilePoint& second) {
    SendLeftButtonDown(GameWindow, TileClickParam(first));
    SendLeftButtonDown(GameWindow, TileClickParam(second));
    return 1;
}
