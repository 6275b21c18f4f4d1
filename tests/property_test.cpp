// Property tests of the link rules and the pair search on seeded random boards,
// checked against the path search of our own in reference_paths.h: a
// breadth-first search over (cell, direction) states inside the 19 x 11 grid
// that counts the straight legs of a path. It shares nothing with the solver's
// walks.
//
// Every failure prints the seed, the board (11 rows of 19 codes, row 1 first)
// and the cells concerned as (column, row), so that the case can be rebuilt.
//
// LLK_PROPERTY_BOARDS_PERCENT (1-100) runs only that share of the boards, for
// slow runs such as under valgrind; unset, every board is run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "link_rules.h"
#include "pair_search.h"
#include "reference_paths.h"

namespace {

using namespace reference;

// ---- boards of our own

void LoadBoard(const Grid& grid) {
    // Grid positions run from 0 to 208 and cell indexes from 1 to 209, so position 0 is written as
    // cell 1. Every cell is written, zeros included, so nothing of an earlier board stays.
    for (std::int32_t k = 1; k <= BoardCellCount; ++k)
        WriteCell(k, grid[Slot(k - 1)]);
}

// ---- random boards

// A family of boards: the share of occupied cells and the number of tile kinds
// are drawn per board from these ranges. Paired boards hold every code an even
// number of times, as the game deals them; the others draw each cell alone.
struct BoardFamily {
    const char* name;
    double fewestFilled, mostFilled;
    std::int32_t fewestKinds, mostKinds;
    bool paired;
    // The bases lie 1000 apart and a test draws at most 500 boards per family, so no two families
    // share a seed. The tests further down add 100000 or 200000 to get boards of their own.
    std::uint32_t seedBase;
};

// GoogleTest uses this to print the parameter of a failing test by its name instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const BoardFamily& family) { return out << family.name; }

// No family may ask for more than 255 kinds, because RandomGrid has just that many codes to hand
// out.
const BoardFamily Families[] = {
    {"Sparse", 0.02, 0.15, 1, 8, false, 1000},
    {"Light", 0.15, 0.40, 2, 30, false, 2000},
    {"Half", 0.40, 0.60, 3, 60, false, 3000},
    {"Dense", 0.60, 0.85, 5, 120, false, 4000},
    {"Packed", 0.85, 1.00, 2, 255, false, 5000},
    {"FewKinds", 0.10, 1.00, 1, 2, false, 6000},
    {"DealtPairs", 0.50, 1.00, 8, 40, true, 7000},
};

// The same seed and family give the same board again, which is what makes a printed seed useful.
// This depends on the order of the draws: adding or moving one changes every board after it. The
// distributions and shuffle may also differ between standard libraries, so a seed holds for the
// library it was found with.
Grid RandomGrid(std::uint32_t seed, const BoardFamily& family) {
    std::mt19937 random(seed);
    const double filled = std::uniform_real_distribution<double>(family.fewestFilled, family.mostFilled)(random);
    const std::int32_t kinds = std::uniform_int_distribution<std::int32_t>(family.fewestKinds, family.mostKinds)(random);

    // Kinds get distinct codes from all of 1-255, so high byte values occur too.
    std::vector<std::int32_t> codes(255);
    std::iota(codes.begin(), codes.end(), 1);
    std::shuffle(codes.begin(), codes.end(), random);
    // After the shuffle the first `kinds` entries of codes are the ones in use, so the index runs
    // from 0 to kinds - 1.
    std::uniform_int_distribution<std::size_t> pickKind(0, static_cast<std::size_t>(kinds - 1));

    Grid grid{};
    if (family.paired) {
        std::vector<std::int32_t> positions(BoardCellCount);
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        // Halving and doubling in whole numbers rounds the count down to an even one: a share of
        // 0.75 gives 156.75, then 156. With 209 cells a dealt board thus has at most 208 tiles,
        // and positions[i + 1] stays in range.
        const auto tiles = static_cast<std::size_t>(filled * BoardCellCount) / 2 * 2;
        for (std::size_t i = 0; i < tiles; i += 2) {
            // A code may be drawn for several pairs. Its count still stays even, because it is
            // handed out two tiles at a time.
            const std::int32_t code = codes[pickKind(random)];
            grid[Slot(positions[i])] = code;
            grid[Slot(positions[i + 1])] = code;
        }
    } else {
        std::bernoulli_distribution occupied(filled);
        for (std::int32_t& cell : grid)
            if (occupied(random))
                cell = codes[pickKind(random)];
    }
    return grid;
}

std::int32_t Scaled(std::int32_t boards) {
    const char* percentText = std::getenv("LLK_PROPERTY_BOARDS_PERCENT");
    if (percentText == nullptr)
        return boards;
    // Text that is not a number gives 0 from atoi and is raised to 1, and values above 100 are cut
    // to 100.
    const std::int32_t percent = std::clamp(std::atoi(percentText), 1, 100);
    // The division rounds down, so 60 boards at 1 percent would be 0; at least one board is run so
    // that a test does not pass without checking a board.
    return std::max(1, boards * percent / 100);
}

std::string Describe(const BoardFamily& family, std::uint32_t seed, const Grid& grid) {
    return std::string(family.name) + " board, seed " + std::to_string(seed) + ":\n" + GridText(grid);
}

// ---- fixture

class PropertyFixture : public ::testing::TestWithParam<BoardFamily> {
protected:
    void SetUp() override {
        FakeDesktopReset();
        CreateBoard();
    }
    // Windows, processes and logs of the fake desktop outlive the fixture object, so they are
    // cleared here too and not left for the next test.
    void TearDown() override {
        ReleaseBoard();
        FakeDesktopReset();
    }

    // Full reports are kept to the first few faults of a test; the rest are counted.
    bool Report() { return ++faults_ <= 5; }
    // Faults beyond the first five print no report of their own, so this check is where their
    // total appears. Each test calls it at its end.
    void ExpectNoFaults() const { EXPECT_EQ(faults_, 0) << "faults in all"; }

private:
    // Report() raises this each time it is called. It therefore stands last in each && chain,
    // after the condition that found a fault. GoogleTest builds a new fixture for each test, so
    // the count starts at 0 for every family.
    std::int32_t faults_ = 0;
};

constexpr std::int32_t GamePid = 4242;
// The fake process's readable memory begins here; it has to be the address ReadBoard starts from,
// or the whole board would read as empty.
constexpr std::int32_t GameBoardAddress = 0x0012A480;

// ---- the reference search itself, on boards whose answer is known

struct KnownCase {
    const char* name;
    std::int32_t background;  // code of every cell not listed: 0 or a tile
    std::vector<std::array<std::int32_t, 2>> toggled;  // (column, row): the other way
    std::array<std::int32_t, 2> a, b;  // (column, row), both given code 5
    bool joinable;
};

TEST(PropertyPathSearch, AnswersKnownBoardsAsCanLinkDoes) {
    // In the four-leg case the free cells lead right to (3, 1), down to (3, 3), right to (5, 3)
    // and down to (5, 5), one leg too many. With (10, 11), (1, 10) and (19, 10) occupied, the
    // bottom corners can still be connected through row 10, but that takes five legs: right, up,
    // right, down, right.
    const KnownCase cases[] = {
        {"side by side in a column", 7, {}, {4, 6}, {4, 7}, true},
        {"along row 1, the only way round is above the grid", 7, {}, {1, 1}, {3, 1}, false},
        {"along row 1, round through row 2", 0, {{2, 1}}, {1, 1}, {3, 1}, true},
        {"bottom corners, round through row 10", 0, {{10, 11}}, {1, 11}, {19, 11}, true},
        {"bottom corners, rows 10 and 11 blocked", 0, {{10, 11}, {1, 10}, {19, 10}}, {1, 11}, {19, 11}, false},
        {"three legs: right, down, right", 7, {{3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {5, 6}, {6, 6}, {7, 6}},
         {2, 2}, {8, 6}, true},
        {"the only path has four legs", 7, {{2, 1}, {3, 1}, {3, 2}, {3, 3}, {4, 3}, {5, 3}, {5, 4}}, {1, 1}, {5, 5},
         false},
    };
    CreateBoard();
    for (const KnownCase& known : cases) {
        Grid grid;
        grid.fill(known.background);
        // A listed cell gets the opposite of the background: a tile 7 on an empty board, or 0 on a
        // full one.
        for (const auto& [column, row] : known.toggled)
            grid[Slot(PositionOf(column, row))] = known.background == 0 ? 7 : 0;
        const std::int32_t a = PositionOf(known.a[0], known.a[1]);
        const std::int32_t b = PositionOf(known.b[0], known.b[1]);
        // The pair is placed last, so its code 5 stands whatever the background put there, and it
        // differs from the 7 of the other tiles.
        grid[Slot(a)] = 5;
        grid[Slot(b)] = 5;
        LoadBoard(grid);
        // The reference search is checked against the hand-made answer in both directions before
        // CanLink is. The random tests below depend on it, so a fault in it should show here
        // first.
        EXPECT_EQ(Joinable(grid, a, b), known.joinable) << known.name << "\n" << GridText(grid);
        EXPECT_EQ(Joinable(grid, b, a), known.joinable) << known.name << " (reversed)\n" << GridText(grid);
        EXPECT_EQ(CanLink(PointOf(a), PointOf(b)), known.joinable) << known.name << "\n" << GridText(grid);
    }
    ReleaseBoard();
}

// ---- CanLink against the reference search

using CanLinkOnRandomBoards = PropertyFixture;

TEST_P(CanLinkOnRandomBoards, AgreesWithPathSearchInBothOrders) {
    const BoardFamily& family = GetParam();
    const std::int32_t boards = Scaled(500);
    constexpr std::int32_t RandomPairsPerBoard = 200;
    constexpr std::int32_t EveryPairEvery = 10;  // every pair of every 10th board
    std::int64_t pairsChecked = 0;

    // One search from a cell gives the leg counts to all the others, so it is run once per
    // starting cell and kept. An empty entry means that no pair has started there yet on this
    // board.
    std::vector<std::optional<LegCounts>> legsFrom(BoardCellCount);
    for (std::int32_t n = 0; n < boards; ++n) {
        const std::uint32_t seed = family.seedBase + static_cast<std::uint32_t>(n);
        const Grid grid = RandomGrid(seed, family);
        LoadBoard(grid);
        // The counts belong to one board; kept for the next one, they would judge CanLink by the
        // wrong tiles.
        std::fill(legsFrom.begin(), legsFrom.end(), std::nullopt);

        std::vector<std::int32_t> occupied;
        for (std::int32_t position = 0; position < BoardCellCount; ++position)
            if (grid[Slot(position)] != 0)
                occupied.push_back(position);
        // With a single tile the redraw below would loop for ever, and with none the upper bound
        // size() - 1 would wrap around.
        if (occupied.size() < 2)
            continue;

        // Takes two different occupied cells, whatever their codes. A path has the same number of
        // legs from either end, so one count from a serves as the expected answer for both orders
        // of CanLink.
        const auto check = [&](std::int32_t a, std::int32_t b) {
            if (!legsFrom[Slot(a)])
                legsFrom[Slot(a)] = LegsFrom(grid, a);
            const std::int32_t legs = (*legsFrom[Slot(a)])[Slot(b)];
            const bool expected = legs <= MostLegs;
            const bool forward = CanLink(PointOf(a), PointOf(b));
            const bool backward = CanLink(PointOf(b), PointOf(a));
            ++pairsChecked;
            if ((forward != expected || backward != expected) && Report())
                ADD_FAILURE() << Describe(family, seed, grid) << "a = " << CellText(a) << ", b = " << CellText(b)
                              << ": CanLink(a, b) = " << forward << ", CanLink(b, a) = " << backward
                              << ", path search: "
                              << (expected ? std::to_string(legs) + " legs" : std::string("no path of at most 3 legs"));
        };

        // Boards 0, 10, 20 and so on are checked in full. A board with all 209 cells occupied has
        // 209 * 208 / 2 = 21736 pairs, which is why the others get a sample of 200.
        if (n % EveryPairEvery == 0) {
            for (std::size_t i = 0; i < occupied.size(); ++i)
                for (std::size_t j = i + 1; j < occupied.size(); ++j)
                    check(occupied[i], occupied[j]);
        } else {
            // The changed seed gives the pair draws a sequence of their own; with the plain seed
            // they would repeat the numbers that built the board.
            std::mt19937 random(seed ^ 0x5eedu);
            std::uniform_int_distribution<std::size_t> pick(0, occupied.size() - 1);
            for (std::int32_t i = 0; i < RandomPairsPerBoard; ++i) {
                const std::size_t a = pick(random);
                std::size_t b = pick(random);
                // The second cell is drawn again until it differs from the first.
                while (b == a)
                    b = pick(random);
                check(occupied[a], occupied[b]);
            }
        }

        // Compared once per board, after all its pairs, so a change is reported with the board but
        // not with the pair that caused it.
        if (BoardNow() != grid && Report())
            ADD_FAILURE() << Describe(family, seed, grid) << "CanLink changed the Board into:\n" << GridText(BoardNow());
    }
    ExpectNoFaults();
    // Goes into GoogleTest's XML report, where it shows how many pairs a run covered.
    RecordProperty("pairs", std::to_string(pairsChecked));
}

// ---- EliminateAll through the fake desktop, replayed on a copy

struct Click {
    // The position may be used just when fault is empty; on a fault it stays -1, which is no valid
    // slot of a grid.
    std::int32_t position = -1;  // -1: no cell of the board
    std::string fault;
};

// The cell a left-button-down was aimed at: x = 31 * column - 2 in the low
// 16 bits of the parameter, y = 34 * row + 163 in the high 16 bits.
Click DecodeClick(const FakeMessage& message, WindowHandle gameWindow) {
    Click click;
    // The window and the kind of message are checked first, because lParam holds a tile position
    // just for a click meant for the game.
    if (message.window != gameWindow || message.message != FakeLeftButtonDown || message.wParam != 0) {
        click.fault = "not a left-button-down to the game window";
        return click;
    }
    const std::intptr_t x = message.lParam & 0xFFFF;
    const std::intptr_t y = message.lParam >> 16;
    // The click must hit the exact centre. For x = 91, 93 is 3 * 31 and passes; x = 92 leaves a
    // remainder of 1 and is a fault, where plain division would have rounded it to column 3.
    if ((x + 2) % 31 != 0 || (y - 163) % 34 != 0) {
        click.fault = "lParam " + std::to_string(message.lParam) + " is not a tile centre";
        return click;
    }
    const auto column = static_cast<std::int32_t>((x + 2) / 31);
    const auto row = static_cast<std::int32_t>((y - 163) / 34);
    // A multiple of the spacing can still lie outside the grid: y = 163 gives row 0. Such a click
    // must be stopped here, before its position is used as an index.
    if (column < 1 || column > BoardColumns || row < 1 || row > BoardRows) {
        click.fault = "lParam " + std::to_string(message.lParam) + " is off the board";
        return click;
    }
    click.position = PositionOf(column, row);
    return click;
}

using EliminateAllOnRandomBoards = PropertyFixture;

TEST_P(EliminateAllOnRandomBoards, RemovesOnlyJoinablePairsInScanOrderUntilNoneIsLeft) {
    const BoardFamily& family = GetParam();
    const std::int32_t boards = Scaled(300);
    constexpr std::int32_t ScanOrderEvery = 3;  // the order rule on every 3rd board
    std::int64_t pairsRemoved = 0;

    for (std::int32_t n = 0; n < boards; ++n) {
        const std::uint32_t seed = family.seedBase + 100000u + static_cast<std::uint32_t>(n);
        const Grid grid = RandomGrid(seed, family);
        const bool checkOrder = n % ScanOrderEvery == 0;

        // The fixture resets the desktop once per test, but each board needs its own window,
        // process memory and empty log.
        FakeDesktopReset();
        const WindowHandle window = FakeAddWindow(std::u16string(GameWindowTitle), GamePid);
        std::vector<std::uint8_t> bytes(BoardCellCount);
        // The codes of a random board are 0 to 255, so narrowing them to a byte loses nothing.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(grid[i]);
        FakeAddProcess(GamePid, GameBoardAddress, bytes);
        // The solver's copy starts empty, so the tiles it works on must come out of the fake
        // process's memory.
        CreateBoard();

        EliminateAll();

        const std::vector<FakeMessage>& messages = FakeMessages();
        if (KeepSolving != 0 && Report())
            ADD_FAILURE() << Describe(family, seed, grid) << "KeepSolving is " << KeepSolving << " after the run";
        // The replay takes messages two at a time and reads element i + 1, so an odd number cannot
        // be replayed and the board is given up here.
        if (messages.size() % 2 != 0) {
            if (Report())
                ADD_FAILURE() << Describe(family, seed, grid) << messages.size() << " clicks, an odd number";
            continue;
        }

        // The clicks are replayed on this copy one pair at a time, so each pair is judged by the
        // board as it stood at that moment. A pair blocked at the start may be right later, once
        // tiles between its cells are gone.
        Grid copy = grid;
        bool replayed = true;
        for (std::size_t i = 0; i < messages.size() && replayed; i += 2) {
            const std::size_t step = i / 2 + 1;
            const Click first = DecodeClick(messages[i], window);
            const Click second = DecodeClick(messages[i + 1], window);
            // If both clicks are faulty, the first one's fault is reported.
            std::string fault = first.fault.empty() ? second.fault : first.fault;
            if (fault.empty()) {
                const std::int32_t a = first.position;
                const std::int32_t b = second.position;
                // The order of these checks matters. A cell holds the same code as itself, so the
                // same cell twice has to be ruled out before codes are compared, and the path and
                // scan order are worth asking about just for two equal tiles.
                if (a == b)
                    fault = "both clicks on " + CellText(a);
                else if (copy[Slot(a)] == 0 || copy[Slot(a)] != copy[Slot(b)])
                    fault = CellText(a) + " holds " + std::to_string(copy[Slot(a)]) + " and " + CellText(b) +
                            " holds " + std::to_string(copy[Slot(b)]);
                else if (!Joinable(copy, a, b))
                    fault = "the path search finds no path of at most 3 legs from " + CellText(a) + " to " +
                            CellText(b);
                else if (checkOrder) {
                    // The reference is asked on the board before this pair is taken off. Both
                    // cells must match in the same order, since the first click belongs to the
                    // tile met first in the scan.
                    const std::optional<Pair> expected = FirstJoinablePair(copy);
                    if (!expected || expected->first != a || expected->second != b)
                        fault = "removed " + CellText(a) + " and " + CellText(b) + ", but the first pair in scan order is " +
                                (expected ? CellText(expected->first) + " and " + CellText(expected->second)
                                          : std::string("none"));
                }
            }
            // One wrong pair ends the replay of this board: from there on the copy no longer tells
            // what the later clicks should be judged by.
            if (!fault.empty()) {
                replayed = false;
                if (Report())
                    ADD_FAILURE() << Describe(family, seed, grid) << "pair " << step << ": " << fault
                                  << "\nboard before that pair:\n" << GridText(copy);
                break;
            }
            // Both positions are valid here, because a click with a fault has already left the
            // loop.
            copy[Slot(first.position)] = 0;
            copy[Slot(second.position)] = 0;
            ++pairsRemoved;
        }
        if (!replayed)
            continue;

        // The solver's own board must equal the replayed one, which shows that it emptied the
        // cells it clicked and no others.
        const Grid left = BoardNow();
        if (left != copy && Report())
            ADD_FAILURE() << Describe(family, seed, grid) << "the Board left:\n" << GridText(left)
                          << "the clicks replayed:\n" << GridText(copy);
        // The clicks so far were shown to be allowed; this shows that the run did not stop too
        // early. It is asked for every board, not just those where the order is checked.
        const std::optional<Pair> missed = FirstJoinablePair(copy);
        if (missed && Report())
            ADD_FAILURE() << Describe(family, seed, grid) << "after " << messages.size() / 2 << " pairs the run left\n"
                          << GridText(copy) << "where " << CellText(missed->first) << " and "
                          << CellText(missed->second) << " can still be joined";
    }
    ExpectNoFaults();
    RecordProperty("pairs removed", std::to_string(pairsRemoved));
}

// ---- SolveOneStep on boards with nothing left to join

using SolveOneStepOnStuckBoards = PropertyFixture;

TEST_P(SolveOneStepOnStuckBoards, WithNoJoinablePairClicksNothingChangesNothingAndStops) {
    const BoardFamily& family = GetParam();
    const std::int32_t boards = Scaled(60);

    // The window is added once, outside the loop, because the loop clears the logs but does not
    // reset the desktop.
    const WindowHandle window = FakeAddWindow(std::u16string(GameWindowTitle), GamePid);
    AttachGame();  // clicks would reach this window and be logged
    ASSERT_EQ(GameWindow, window);

    for (std::int32_t n = 0; n < boards; ++n) {
        const std::uint32_t seed = family.seedBase + 200000u + static_cast<std::uint32_t>(n);
        // Take pairs off by the path search alone until it finds none.
        Grid grid = RandomGrid(seed, family);
        // Each round empties two occupied cells, so the loop ends. What stays is a board with no
        // joinable pair, though tiles with twins may still be on it.
        while (const std::optional<Pair> pair = FirstJoinablePair(grid)) {
            grid[Slot(pair->first)] = 0;
            grid[Slot(pair->second)] = 0;
        }

        LoadBoard(grid);
        // Each board starts with an empty log, so a click reported below belongs to this board.
        FakeClearLogs();
        // The flag starts at a different non-zero value in turn: 1 for board 0, 2 for board 1, -1
        // for board 2, then 1 again. Each has to end as 0.
        static constexpr std::int32_t runningValues[] = {1, 2, -1};
        KeepSolving = runningValues[n % 3];

        SolveOneStep();

        const bool clicked = std::any_of(FakeCalls().begin(), FakeCalls().end(),
                                         [](const FakeCall& call) { return call.kind == FakeCall::LeftButtonDown; });
        // The four conditions are joined in one test, so a board counts as one fault however many
        // of them fail. The report shows the flag and the board as they were left.
        if ((clicked || !FakeMessages().empty() || BoardNow() != grid || KeepSolving != 0) && Report())
            ADD_FAILURE() << Describe(family, seed, grid) << "clicked: " << clicked
                          << ", KeepSolving: " << KeepSolving << ", the Board after:\n" << GridText(BoardNow());
    }
    ExpectNoFaults();
}

// Family names are used unchanged, with no replacement as in CaseName, so a new family needs a
// unique name made of letters and digits.
std::string FamilyName(const ::testing::TestParamInfo<BoardFamily>& family) { return family.param.name; }

INSTANTIATE_TEST_SUITE_P(Property, CanLinkOnRandomBoards, ::testing::ValuesIn(Families),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(Property, EliminateAllOnRandomBoards, ::testing::ValuesIn(Families),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(Property, SolveOneStepOnStuckBoards, ::testing::ValuesIn(Families),
                         FamilyName);

}  // namespace
