// The pair search and the two commands that run it against the game.
#include "pair_search.h"

#include "click.h"
#include "game_access.h"
#include "link_rules.h"

std::int32_t KeepSolving = 0;

bool FindSameTiles(std::int32_t k, CandidateList& list) {
    const std::int32_t code = ReadCell(k);
    TilePoint scratch;
    for (std::int32_t row = 1; row <= Board->secondDimension; ++row) {
        // Both ends of the row go through the checked access, so the cells
        // between them are inside the board and are read directly: this scan
        // runs for every tile a pass looks at. The row's last cell is wanted
        // for its range check alone; its value is not used.
        const std::int32_t* rowCells = &CheckedCell(CellIndex(1, row));
        static_cast<void>(CheckedCell(CellIndex(Board->firstDimension, row)));
        for (std::int32_t column = 1; column <= Board->firstDimension; ++column) {
            const std::int32_t i = CellIndex(column, row);
            if (rowCells[column - 1] == code && i != k) {
                scratch.x = column;
                scratch.y = row;
                list.push_back(scratch);
            }
        }
    }
    return scratch.x != 0;
}

void SolveOneStep() {
    TilePoint first;
    CandidateList list;
    list.reserve(BoardCellCount);
    for (std::int32_t row = 1; row <= Board->secondDimension; ++row) {
        for (std::int32_t column = 1; column <= Board->firstDimension; ++column) {
            const std::int32_t k = CellIndex(column, row);
            if (ReadCell(k) == 0)
                continue;
            first.x = column;
            first.y = row;
            list.clear();
            if (!FindSameTiles(k, list))
                continue;
            for (const TilePoint& entry : list) {
                if (CanLink(first, entry)) {
                    const TilePoint second = entry;
                    ClickPair(first, second);
                    WriteCell(first, 0);
                    WriteCell(second, 0);
                    return;
                }
            }
        }
    }
    KeepSolving = 0;
}

void EliminateOne() {
    AttachGame();
    if (GameProcessId < 1)
        return;
    ReadBoard();
    SolveOneStep();
}

void EliminateAll() {
    AttachGame();
    if (GameProcessId < 1)
        return;
    ReadBoard();  // once: the passes work on the copy alone
    KeepSolving = 1;
    while (KeepSolving != 0)
        SolveOneStep();
}
