// A path search of our own for checking the solver: a breadth-first search over
// (cell, direction) states inside the 19 x 11 grid that counts the straight legs
// of a path. It shares nothing with the solver's walks; only the board's size
// and cell numbering come from board.h. Used by the property tests and by the
// fuzz targets.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"

namespace reference {

// A board as the checks keep it: cell (column, row) at CellIndex(column, row) - 1,
// so that ascending positions are the solver's scan order.
using Grid = std::array<std::int32_t, BoardCellCount>;

constexpr std::size_t Slot(std::int32_t position) { return static_cast<std::size_t>(position); }
constexpr std::int32_t ColumnOf(std::int32_t position) { return position % BoardColumns + 1; }
constexpr std::int32_t RowOf(std::int32_t position) { return position / BoardColumns + 1; }
constexpr std::int32_t PositionOf(std::int32_t column, std::int32_t row) { return CellIndex(column, row) - 1; }

inline TilePoint PointOf(std::int32_t position) {
    TilePoint point;
    point.x = ColumnOf(position);
    point.y = RowOf(position);
    return point;
}

// The solver's Board now, as a Grid.
inline Grid BoardNow() {
    Grid grid{};
    for (std::int32_t k = 1; k <= BoardCellCount; ++k)
        grid[Slot(k - 1)] = ReadCell(k);
    return grid;
}

inline std::string CellText(std::int32_t position) {
    return "(" + std::to_string(ColumnOf(position)) + ", " + std::to_string(RowOf(position)) + ")";
}

inline std::string GridText(const Grid& grid) {
    std::ostringstream out;
    for (std::int32_t row = 1; row <= BoardRows; ++row) {
        for (std::int32_t column = 1; column <= BoardColumns; ++column) {
            out.width(4);
            out << grid[Slot(PositionOf(column, row))];
        }
        out << '\n';
    }
    return out.str();
}

// ---- the reference path search

constexpr std::int32_t MostLegs = 3;
constexpr std::int32_t NotReached = 1000;

using LegCounts = std::array<std::int32_t, BoardCellCount>;

// For every occupied cell, the fewest straight legs of a path from the occupied
// cell `from` that ends on it, runs only through empty cells in between and
// stays inside the grid; NotReached when no such path has at most MostLegs legs.
// States are (empty cell, direction of travel); going straight on keeps the leg
// count, turning adds one. Reversing is never needed, since it could only lead
// back over the cells just crossed.
inline LegCounts LegsFrom(const Grid& grid, std::int32_t from) {
    static constexpr std::int32_t columnStep[4] = {1, -1, 0, 0};
    static constexpr std::int32_t rowStep[4] = {0, 0, 1, -1};
    struct State {
        std::int32_t position;
        std::int32_t direction;
    };

    LegCounts reached;
    reached.fill(NotReached);
    std::array<std::array<std::int32_t, 4>, BoardCellCount> best;
    for (auto& directions : best)
        directions.fill(NotReached);
    std::array<std::vector<State>, MostLegs + 1> pending;  // by leg count

    const auto arrive = [&](std::int32_t position, std::int32_t direction, std::int32_t legs) {
        const std::int32_t column = ColumnOf(position) + columnStep[direction];
        const std::int32_t row = RowOf(position) + rowStep[direction];
        if (column < 1 || column > BoardColumns || row < 1 || row > BoardRows)
            return;
        const std::int32_t next = PositionOf(column, row);
        if (grid[Slot(next)] != 0) {  // an occupied cell ends the path
            reached[Slot(next)] = std::min(reached[Slot(next)], legs);
            return;
        }
        std::int32_t& seen = best[Slot(next)][Slot(direction)];
        if (seen <= legs)
            return;
        seen = legs;
        pending[Slot(legs)].push_back({next, direction});
    };

    for (std::int32_t direction = 0; direction < 4; ++direction)
        arrive(from, direction, 1);
    for (std::int32_t legs = 1; legs <= MostLegs; ++legs) {
        std::vector<State>& layer = pending[Slot(legs)];
        while (!layer.empty()) {
            const State state = layer.back();
            layer.pop_back();
            if (best[Slot(state.position)][Slot(state.direction)] < legs)
                continue;  // reached more cheaply after it was queued
            for (std::int32_t turn = 0; turn < 4; ++turn) {
                if (turn == (state.direction ^ 1))
                    continue;  // straight back
                const std::int32_t total = legs + (turn == state.direction ? 0 : 1);
                if (total <= MostLegs)
                    arrive(state.position, turn, total);
            }
        }
    }
    return reached;
}

inline bool Joinable(const Grid& grid, std::int32_t a, std::int32_t b) {
    return a != b && grid[Slot(a)] != 0 && grid[Slot(b)] != 0 && LegsFrom(grid, a)[Slot(b)] <= MostLegs;
}

struct Pair {
    std::int32_t first;
    std::int32_t second;
};

// The pair the solver must take next: the first occupied cell in scan order
// that has a joinable twin (a cell with the same code), with the first such twin.
inline std::optional<Pair> FirstJoinablePair(const Grid& grid) {
    for (std::int32_t a = 0; a < BoardCellCount; ++a) {
        const std::int32_t code = grid[Slot(a)];
        if (code == 0)
            continue;
        bool hasTwin = false;
        for (std::int32_t b = 0; b < BoardCellCount && !hasTwin; ++b)
            hasTwin = b != a && grid[Slot(b)] == code;
        if (!hasTwin)
            continue;
        const LegCounts legs = LegsFrom(grid, a);
        for (std::int32_t b = 0; b < BoardCellCount; ++b)
            if (b != a && grid[Slot(b)] == code && legs[Slot(b)] <= MostLegs)
                return Pair{a, b};
    }
    return std::nullopt;
}

}  // namespace reference
