// Running the elimination loop on one board over the fake desktop.
#include "board_run.h"

#include <string>

#include "desktop_fake.h"
#include "game_access.h"
#include "pair_search.h"

namespace solve_board {

namespace {

// Each successful pass empties two of the 209 cells, so a run makes at most
// 104 of them and one final pass that finds nothing.
constexpr int MostPasses = BoardCellCount / 2 + 1;

std::string Describe(const TilePoint& point) {
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
}

TilePoint DecodeOrThrow(std::int64_t lParam) {
    if (const auto cell = CellOfClick(lParam))
        return *cell;
    throw RunFault("a click at lParam " + std::to_string(lParam) + " is not the centre of a cell");
}

}  // namespace

// Works backwards from the click: the low 16 bits are X, the high 16 bits Y, both unsigned. X = 60
// and Y = 197 give (60 + 2) / 31 = 2 and (197 - 163) / 34 = 1, so column 2, row 1.
std::optional<TilePoint> CellOfClick(std::int64_t lParam) {
    if (lParam < 0 || lParam > 0xFFFFFFFF)
        return std::nullopt;
    const auto x = static_cast<std::int32_t>(lParam & 0xFFFF);
    const auto y = static_cast<std::int32_t>(lParam >> 16);
    if ((x + 2) % 31 != 0 || (y - 163) % 34 != 0)
        return std::nullopt;
    const TilePoint cell{(x + 2) / 31, (y - 163) / 34};
    // An exact multiple can still lie off the board: Y = 163 gives row 0 and Y = 129 gives row -1.
    if (cell.x < 1 || cell.x > BoardColumns || cell.y < 1 || cell.y > BoardRows)
        return std::nullopt;
    return cell;
}

void AttachFakeGame() {
    FakeDesktopReset();
    GameWindow = FakeAddWindow(std::u16string(GameWindowTitle), 4242);
}

std::vector<RemovedPair> SolveBoard(const BoardCells& cells, int* passes) {
    CreateBoard();
    // Cell numbers count from 1, array indices from 0.
    for (std::int32_t k = 1; k <= BoardCellCount; ++k)
        WriteCell(k, cells[static_cast<std::size_t>(k - 1)]);
    FakeClearLogs();

    std::vector<RemovedPair> removed;
    int passCount = 0;
    KeepSolving = 1;
    while (KeepSolving != 0) {
        // Tested before the pass, so 105 passes may run and a 106th throws.
        if (passCount == MostPasses)
            throw RunFault("the run did not stop after " + std::to_string(MostPasses) + " passes");
        const std::size_t before = FakeMessages().size();
        SolveOneStep();
        ++passCount;
        const std::size_t sent = FakeMessages().size() - before;
        // A pass that clears KeepSolving must have sent nothing; one that leaves it set must have
        // sent exactly two clicks.
        if (KeepSolving == 0 ? sent != 0 : sent != 2)
            throw RunFault("pass " + std::to_string(passCount) + " sent " + std::to_string(sent) +
                           " clicks" + (KeepSolving == 0 ? " and found no pair" : ""));
        // Leaves before the indexing below, which needs two new messages.
        if (sent == 0)
            break;
        const auto& messages = FakeMessages();
        const RemovedPair pair{DecodeOrThrow(messages[before].lParam),
                               DecodeOrThrow(messages[before + 1].lParam)};
        if (ReadCell(pair.first) != 0 || ReadCell(pair.second) != 0)
            throw RunFault("pass " + std::to_string(passCount) + " clicked " + Describe(pair.first) +
                           " and " + Describe(pair.second) + " but left a tile there");
        // The pair holds decoded cells, not references into the log, so clearing the log next
        // cannot disturb it.
        removed.push_back(pair);
        FakeClearLogs();
    }
    // Counts the last, empty pass too: 104 pairs give 105. A run that throws leaves it unwritten.
    if (passes != nullptr)
        *passes = passCount;
    return removed;
}

}  // namespace solve_board
