// The link rules, built from walks along one row or one column of the Board.
#include "link_rules.h"

namespace {

// ---- walks

// What a walk saw. A walk leaves its start cell unexamined and examines every
// further cell up to and including the target, stopping at the first occupied one.
struct Walk {
    std::int32_t examined = 0;  // cells looked at
    bool stopped = false;       // met an occupied cell
    std::int32_t stopAt = 0;    // the moving coordinate of that cell
};

std::int32_t StepToward(std::int32_t from, std::int32_t to) { return from > to ? -1 : 1; }

// Along row `row`, from column `from` toward column `to`.
Walk WalkRow(std::int32_t row, std::int32_t from, std::int32_t to) {
    Walk walk;
    const std::int32_t step = StepToward(from, to);
    for (std::int32_t column = from; column != to;) {
        column += step;
        ++walk.examined;
        if (ReadCell(CellIndex(column, row)) != 0) {
            walk.stopped = true;
            walk.stopAt = column;
            break;
        }
    }
    return walk;
}

// Along column `column`, from row `from` toward row `to`.
Walk WalkColumn(std::int32_t column, std::int32_t from, std::int32_t to) {
    Walk walk;
    const std::int32_t step = StepToward(from, to);
    for (std::int32_t row = from; row != to;) {
        row += step;
        ++walk.examined;
        if (ReadCell(CellIndex(column, row)) != 0) {
            walk.stopped = true;
            walk.stopAt = row;
            break;
        }
    }
    return walk;
}

// A leg of a one-corner path is clear when it looked at some cell and found
// every one of them empty, the corner included.
bool Clear(const Walk& leg) { return leg.examined > 0 && !leg.stopped; }

}  // namespace

// ---- the three shapes of path

bool LinkStraight(const TilePoint& first, const TilePoint& second) {
    if (first.y == second.y) {
        const Walk walk = WalkRow(first.y, first.x, second.x);
        if (walk.stopped && walk.stopAt == second.x)
            return true;
    }
    if (first.x != second.x)
        return false;
    const Walk walk = WalkColumn(first.x, first.y, second.y);
    return walk.stopped && walk.stopAt == second.y;
}

bool LinkOneCorner(const TilePoint& first, const TilePoint& second) {
    // All four legs are walked, in this order, before either route is judged.
    const Walk leg1 = WalkRow(first.y, first.x, second.x);      // to (second.x, first.y)
    const Walk leg2 = WalkRow(second.y, second.x, first.x);     // to (first.x, second.y)
    const Walk leg3 = WalkColumn(first.x, first.y, second.y);   // to (first.x, second.y)
    const Walk leg4 = WalkColumn(second.x, second.y, first.y);  // to (second.x, first.y)
    if (Clear(leg1) && Clear(leg4))
        return true;
    return Clear(leg2) && Clear(leg3);
}

bool LinkTwoCorners(const TilePoint& first, const TilePoint& second) {
    struct Direction {
        std::int32_t dx, dy;
    };
    // Down, up, right, left; rows grow downward and columns to the right.
    static constexpr Direction directions[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    TilePoint probe;
    for (const Direction& d : directions) {
        std::int32_t column = second.x + d.dx;
        std::int32_t row = second.y + d.dy;
        while (column >= 1 && column <= 19 && row >= 1 && row <= 11) {
            if (ReadCell(CellIndex(column, row)) != 0)
                break;  // the first occupied cell ends this direction, untried
            probe.x = column;
            probe.y = row;
            if (LinkOneCorner(first, probe))
                return true;
            column += d.dx;
            row += d.dy;
        }
    }
    return false;
}

bool CanLink(const TilePoint& first, const TilePoint& second) {
    return LinkStraight(first, second) || LinkOneCorner(first, second) ||
           LinkTwoCorners(first, second);
}
