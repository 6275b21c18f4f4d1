// Whether two cells of the Board can be joined by a path of at most three
// straight legs (two turns) through empty cells, never leaving the 19 x 11 grid.
// All four read the Board only and change nothing; both points must lie inside
// the grid. They never allocate.
#pragma once

#include "board.h"

// Same row or column, nothing occupied between them, and second occupied.
bool LinkStraight(const TilePoint& first, const TilePoint& second);
// An L-shaped path through (second.x, first.y) or (first.x, second.y) is free.
bool LinkOneCorner(const TilePoint& first, const TilePoint& second);
// Some empty cell on a free straight line out of second is reached from first
// by a free one-corner path.
bool LinkTwoCorners(const TilePoint& first, const TilePoint& second);
// Any of the three, tried in that order.
bool CanLink(const TilePoint& first, const TilePoint& second);
