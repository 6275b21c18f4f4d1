#include "practice_rules.h"

#include "board_reader.h"

#include <numeric>
#include <utility>
#include <vector>

namespace practice {

namespace {

// splitmix64: small, and gives the same numbers on every compiler.
std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool Inside(int column, int row) { return column >= 1 && column <= Columns && row >= 1 && row <= Rows; }

// One step right, left, down and up.
constexpr int Steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Breadth first by the number of straight legs: every cell reached with k legs
// is the start of straight runs for leg k + 1. Runs go on through empty cells
// only, and end at the edge of the grid. True when a run meets `target`.
bool Reach(const Cells& cells, Cell from, Cell target) {
    std::array<bool, CellCount> reached{};
    auto empty = [&](int column, int row) { return cells[static_cast<std::size_t>(ByteOf({column, row}))] == 0; };
    std::array<Cell, CellCount> frontier{};
    std::array<Cell, CellCount> next{};
    int frontierSize = 1;
    frontier[0] = from;
    for (int legs = 1; legs <= 3; ++legs) {
        int nextSize = 0;
        for (int f = 0; f < frontierSize; ++f)
            for (const auto& step : Steps) {
                int column = frontier[static_cast<std::size_t>(f)].column + step[0];
                int row = frontier[static_cast<std::size_t>(f)].row + step[1];
                for (; Inside(column, row); column += step[0], row += step[1]) {
                    if (Cell{column, row} == target)
                        return true;
                    if (!empty(column, row))
                        break;
                    auto& seen = reached[static_cast<std::size_t>(ByteOf({column, row}))];
                    if (!seen) {
                        seen = true;
                        next[static_cast<std::size_t>(nextSize++)] = {column, row};
                    }
                }
            }
        std::swap(frontier, next);
        frontierSize = nextSize;
    }
    return false;
}

std::size_t Random(std::uint64_t& state, std::size_t below) {
    return static_cast<std::size_t>(NextRandom(state) % below);
}

template <typename T, std::size_t N>
void Shuffle(std::array<T, N>& items, std::size_t count, std::uint64_t& state) {
    for (std::size_t i = count; i > 1; --i)
        std::swap(items[i - 1], items[Random(state, i)]);
}

// A random tiling of the board by 104 dominoes, two neighbouring cells each,
// and one hole: partner[i] is the other cell of i's domino, or i for the hole.
// It starts from a plain tiling (the hole at (1, 1), row 1 in twos across, the
// rest in twos down) and is shuffled by moves that keep it a tiling: turning
// two side-by-side dominoes that fill a 2 x 2 square, and sliding a domino
// that lies in line with the hole into it.
std::array<int, CellCount> ShuffledDominoes(std::uint64_t& state) {
    std::array<int, CellCount> partner{};
    partner[0] = 0;
    for (int column = 2; column <= Columns; column += 2) {
        partner[static_cast<std::size_t>(column - 1)] = column;
        partner[static_cast<std::size_t>(column)] = column - 1;
    }
    for (int row = 2; row <= Rows; row += 2)
        for (int column = 1; column <= Columns; ++column) {
            const int top = ByteOf({column, row}), bottom = ByteOf({column, row + 1});
            partner[static_cast<std::size_t>(top)] = bottom;
            partner[static_cast<std::size_t>(bottom)] = top;
        }
    auto join = [&](int a, int b) {
        partner[static_cast<std::size_t>(a)] = b;
        partner[static_cast<std::size_t>(b)] = a;
    };
    for (int move = 0; move < 40000; ++move) {
        const int cell = static_cast<int>(Random(state, CellCount));
        const auto [column, row] = CellOfByte(cell);
        if (partner[static_cast<std::size_t>(cell)] == cell) {
            // The hole: a domino two steps long in one direction slides in.
            const auto& step = Steps[Random(state, 4)];
            if (!Inside(column + 2 * step[0], row + 2 * step[1]))
                continue;
            const int near = ByteOf({column + step[0], row + step[1]});
            const int far = ByteOf({column + 2 * step[0], row + 2 * step[1]});
            if (partner[static_cast<std::size_t>(near)] != far)
                continue;
            join(cell, near);
            partner[static_cast<std::size_t>(far)] = far;
            continue;
        }
        if (column == Columns || row == Rows)
            continue;
        // The 2 x 2 square with this cell at its top left.
        const int a = cell, b = ByteOf({column + 1, row}), c = ByteOf({column, row + 1}), d = ByteOf({column + 1, row + 1});
        if (partner[static_cast<std::size_t>(a)] == b && partner[static_cast<std::size_t>(c)] == d) {
            join(a, c);
            join(b, d);
        } else if (partner[static_cast<std::size_t>(a)] == c && partner[static_cast<std::size_t>(b)] == d) {
            join(a, b);
            join(c, d);
        }
    }
    return partner;
}

}  // namespace

// Dominoes of neighbouring cells can always be taken away, one by one in any
// order, so such a board can always be cleared; `pairs` of them are kept, in
// random order, and the codes dealt to them.
Cells DealBoard(std::uint64_t seed, int pairs, std::vector<std::pair<Cell, Cell>>* order) {
    if (pairs < 1)
        pairs = 1;
    if (pairs > MaxPairs)
        pairs = MaxPairs;
    std::uint64_t state = seed;
    const std::array<int, CellCount> partner = ShuffledDominoes(state);
    std::array<int, MaxPairs> dominoes{};  // each by its first cell in scan order
    std::size_t count = 0;
    for (int i = 0; i < CellCount; ++i)
        if (partner[static_cast<std::size_t>(i)] > i)
            dominoes[count++] = i;
    Shuffle(dominoes, count, state);
    Cells cells{};
    if (order != nullptr)
        order->clear();
    for (int pair = 0; pair < pairs; ++pair) {
        const int a = dominoes[static_cast<std::size_t>(pair)], b = partner[static_cast<std::size_t>(a)];
        cells[static_cast<std::size_t>(a)] = cells[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(pair / 2 + 1);
        if (order != nullptr)
            order->push_back({CellOfByte(a), CellOfByte(b)});
    }
    return cells;
}

std::optional<Cells> ParseBoardText(std::string_view text, std::string& error) {
    const solve_board::ReadAllResult read = solve_board::ReadAllBoards(text);
    if (!read.error.empty()) {
        error = read.error;
        return std::nullopt;
    }
    if (read.boards.size() != 1) {
        error = read.boards.empty() ? "no board" : std::to_string(read.boards.size()) + " boards instead of one";
        return std::nullopt;
    }
    Cells cells{};
    for (int i = 0; i < CellCount; ++i) {
        const std::int32_t code = read.boards[0][static_cast<std::size_t>(i)];
        if (code < 0 || code > 255) {
            const Cell cell = CellOfByte(i);
            error = "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column) +
                    ": tile code " + std::to_string(code) + " is not 0-255";
            return std::nullopt;
        }
        cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(code);
    }
    return cells;
}

std::optional<Cell> CellAt(int x, int y) {
    if (x < BoardLeft || y < BoardTop)
        return std::nullopt;
    const Cell cell{(x - BoardLeft) / TileWidth + 1, (y - BoardTop) / TileHeight + 1};
    if (!Inside(cell.column, cell.row))
        return std::nullopt;
    return cell;
}

bool CanJoin(const Cells& cells, Cell a, Cell b) {
    if (a == b || !Inside(a.column, a.row) || !Inside(b.column, b.row))
        return false;
    return Reach(cells, a, b);
}

int JoinablePairs(const Cells& cells) {
    int count = 0;
    for (int i = 0; i < CellCount; ++i) {
        if (cells[static_cast<std::size_t>(i)] == 0)
            continue;
        for (int j = i + 1; j < CellCount; ++j)
            if (cells[static_cast<std::size_t>(j)] == cells[static_cast<std::size_t>(i)] &&
                CanJoin(cells, CellOfByte(i), CellOfByte(j)))
                ++count;
    }
    return count;
}

int TilesLeft(const Cells& cells) {
    int count = 0;
    for (const std::uint8_t code : cells)
        count += code != 0;
    return count;
}

const char* ClickResultName(ClickResult result) {
    switch (result) {
    case ClickResult::OffBoard: return "off-board";
    case ClickResult::Empty: return "empty";
    case ClickResult::Selected: return "select";
    case ClickResult::Unselected: return "unselect";
    case ClickResult::Removed: return "remove";
    case ClickResult::Different: return "reject-different";
    case ClickResult::NoPath: return "reject-no-path";
    }
    return "?";
}

ClickOutcome Click(Play& play, int x, int y) {
    ClickOutcome outcome;
    outcome.cell = CellAt(x, y);
    if (!outcome.cell)
        return outcome;
    Cells& cells = *play.cells;
    const Cell pressed = *outcome.cell;
    const std::uint8_t code = cells[static_cast<std::size_t>(ByteOf(pressed))];
    if (code == 0) {
        outcome.result = ClickResult::Empty;
        return outcome;
    }
    if (!play.selected) {
        play.selected = pressed;
        outcome.result = ClickResult::Selected;
        return outcome;
    }
    const Cell held = *play.selected;
    if (held == pressed) {
        play.selected.reset();
        outcome.result = ClickResult::Unselected;
        return outcome;
    }
    outcome.other = held;
    if (cells[static_cast<std::size_t>(ByteOf(held))] != code) {
        outcome.result = ClickResult::Different;
    } else if (!CanJoin(cells, held, pressed)) {
        outcome.result = ClickResult::NoPath;
    } else {
        cells[static_cast<std::size_t>(ByteOf(held))] = 0;
        cells[static_cast<std::size_t>(ByteOf(pressed))] = 0;
        play.selected.reset();
        outcome.result = ClickResult::Removed;
        return outcome;
    }
    play.selected = pressed;
    return outcome;
}

}  // namespace practice
