// Shared by the core tests: a fresh Board and a fresh fake desktop per test,
// and short ways to lay out a board and to read back the clicks sent.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "board.h"
#include "click.h"
#include "desktop_fake.h"
#include "game_access.h"

struct Cell {
    std::int32_t x, y;
};

inline bool operator==(const TilePoint& a, const TilePoint& b) { return a.x == b.x && a.y == b.y; }

inline void PrintTo(const TilePoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

class BoardTest : public testing::Test {
protected:
    void SetUp() override {
        FakeDesktopReset();
        CreateBoard();
    }
    void TearDown() override { ReleaseBoard(); }

    static void Set(std::initializer_list<Cell> cells, std::int32_t code) {
        for (const Cell& c : cells)
            WriteCell(CellIndex(c.x, c.y), code);
    }
    // Every cell occupied by a code of its own (1000 + its index).
    static void FillUnique() {
        for (std::int32_t k = 1; k <= BoardCellCount; ++k)
            WriteCell(k, 1000 + k);
    }
    static std::vector<std::int32_t> Cells() { return {Board->cells, Board->cells + BoardCellCount}; }
};

// A test name made from a case's `name`.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    std::string name = param.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// The lParam of a click at pixel (x, y) of the game window.
constexpr std::intptr_t At(std::intptr_t x, std::intptr_t y) { return x + y * 65536; }

// The lParams of the messages the game window got so far, in order.
using Clicks = std::vector<std::intptr_t>;
inline Clicks Clicked() {
    Clicks params;
    for (const FakeMessage& m : FakeMessages())
        params.push_back(m.lParam);
    return params;
}

// The cells clicked so far, decoded from the left-button-downs the game window got.
inline std::vector<TilePoint> ClickedCells() {
    std::vector<TilePoint> cells;
    for (const FakeMessage& m : FakeMessages()) {
        const auto x = static_cast<std::int32_t>(m.lParam & 0xFFFF);
        const auto y = static_cast<std::int32_t>(m.lParam >> 16);
        cells.push_back({(x + 2) / 31, (y - 163) / 34});
    }
    return cells;
}

// A running game: its window and a process whose memory holds `board` (209
// bytes, row by row) where the game keeps it.
inline WindowHandle StartFakeGame(const std::vector<std::uint8_t>& board, std::int32_t processId = 4242) {
    FakeAddProcess(processId, 0x0012A480, board);
    return FakeAddWindow(std::u16string(GameWindowTitle), processId);
}
