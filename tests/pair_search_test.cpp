// The pair search and the two commands: which pair is taken, in what order the
// clicks go out, and what a command does when there is no game or no pair.
#include "board_fixture.h"
#include "pair_search.h"

namespace {

// Builds the game's 209-byte image from a list of tiles; cells not listed stay 0, which means
// empty. The 1 taken off turns the cell index into an offset, so (1, 1) is byte 0 and (19, 11) is
// byte 208.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::pair<Cell, std::uint8_t>> tiles) {
    std::vector<std::uint8_t> bytes(209, 0);
    for (const auto& [cell, code] : tiles)
        bytes[static_cast<std::size_t>(CellIndex(cell.x, cell.y) - 1)] = code;
    return bytes;
}

using FindSameTilesTest = BoardTest;

TEST_F(FindSameTilesTest, ListsEveryOtherCellWithTheCodeInScanOrder) {
    // The twins are set out of order on purpose: the list must come back by rows, with (1, 1) at
    // index 1 before (2, 5) at index 21, and without the cell asked about.
    Set({{3, 1}, {1, 1}, {2, 5}}, 1);
    Set({{4, 1}}, 2);
    CandidateList list;
    EXPECT_TRUE(FindSameTiles(CellIndex(3, 1), list));
    EXPECT_EQ(list, (CandidateList{{1, 1}, {2, 5}}));
}

TEST_F(FindSameTilesTest, KeepsEarlierEntriesAndCountsOnlyItsOwn) {
    Set({{3, 1}, {1, 1}}, 1);
    Set({{4, 1}}, 2);
    // The list starts with an entry that belongs to no tile on the board. FindSameTiles must
    // append behind it, and its answer must tell whether this call added something, not whether
    // the list is non-empty.
    CandidateList list{{9, 9}};
    EXPECT_FALSE(FindSameTiles(CellIndex(4, 1), list)) << "a tile without a twin";
    EXPECT_EQ(list, (CandidateList{{9, 9}}));
    EXPECT_TRUE(FindSameTiles(CellIndex(1, 1), list));
    EXPECT_EQ(list, (CandidateList{{9, 9}, {3, 1}}));
}

TEST_F(FindSameTilesTest, ComparesWholeCodes) {
    // 0x101 and 0x001 share their low byte, and -0x101 has the same magnitude. A comparison of
    // bytes or of absolute values would list (2, 1) or (3, 1) too.
    Set({{1, 1}}, 0x101);
    Set({{2, 1}}, 0x001);
    Set({{3, 1}}, -0x101);
    Set({{4, 1}}, 0x101);
    CandidateList list;
    EXPECT_TRUE(FindSameTiles(CellIndex(1, 1), list));
    EXPECT_EQ(list, (CandidateList{{4, 1}}));
}

using SolveOneStepTest = BoardTest;

TEST_F(SolveOneStepTest, EmptyBoardClicksNothingAndStops) {
    StartFakeGame({});
    AttachGame();
    // The flag starts at 1 so that the 0 expected below has to come from the step that found
    // nothing.
    KeepSolving = 1;
    SolveOneStep();
    EXPECT_TRUE(FakeMessages().empty());
    EXPECT_EQ(Cells(), std::vector<std::int32_t>(209, 0));
    EXPECT_EQ(KeepSolving, 0);
}

TEST_F(SolveOneStepTest, NoJoinablePairLeavesTheBoardAndStops) {
    FillUnique();
    // FillUnique gives the cells around the pair codes above 1000, so (2, 1) blocks the row and
    // row 2 blocks the way round.
    Set({{1, 1}, {3, 1}}, 5);  // a pair walled apart
    StartFakeGame({});
    AttachGame();
    const std::vector<std::int32_t> before = Cells();
    KeepSolving = 1;
    SolveOneStep();
    EXPECT_TRUE(FakeMessages().empty());
    EXPECT_EQ(Cells(), before);
    EXPECT_EQ(KeepSolving, 0);
}

TEST_F(SolveOneStepTest, TakesTheFirstTwinInScanOrderAndKeepsTheFlag) {
    Set({{1, 1}, {3, 1}, {1, 2}}, 1);
    const WindowHandle game = StartFakeGame({});
    AttachGame();
    // A step that removes a pair must leave KeepSolving as it found it, whether 0 or 1; the tests
    // above cover the step that finds none and clears it.
    for (const std::int32_t flag : {0, 1}) {
        // The previous pass emptied two cells and logged two clicks, so both the board and the log
        // start again.
        CreateBoard();
        Set({{1, 1}, {3, 1}, {1, 2}}, 1);
        FakeClearLogs();
        KeepSolving = flag;
        SolveOneStep();
        // Both twins can be joined to (1, 1). The one at (3, 1) has index 3 and (1, 2) has index
        // 20, so the scan takes (3, 1) although (1, 2) lies nearer.
        EXPECT_EQ(ClickedCells(), (std::vector<TilePoint>{{1, 1}, {3, 1}}));
        ASSERT_EQ(FakeMessages().size(), 2u);
        EXPECT_EQ(FakeMessages()[0].window, game);
        EXPECT_EQ(ReadCell(TilePoint{1, 1}), 0);
        EXPECT_EQ(ReadCell(TilePoint{3, 1}), 0);
        EXPECT_EQ(ReadCell(TilePoint{1, 2}), 1);
        EXPECT_EQ(KeepSolving, flag);
    }
}

TEST_F(SolveOneStepTest, PassesOverALoneTile) {
    // The 9 comes first in the scan but has no twin, so the search must go on to the 4s and leave
    // it in place.
    Set({{1, 1}}, 9);
    Set({{3, 1}, {5, 1}}, 4);
    StartFakeGame({});
    AttachGame();
    SolveOneStep();
    EXPECT_EQ(ClickedCells(), (std::vector<TilePoint>{{3, 1}, {5, 1}}));
    EXPECT_EQ(ReadCell(TilePoint{1, 1}), 9);
}

// Whole commands against a fake game: the clicks the game window receives.
struct CommandCase {
    // The clicks are listed flat, two to a pair: entries 0 and 1 are the first pair, 2 and 3 the
    // second. EliminateOne is checked against the first two alone.
    const char* name;
    std::vector<std::uint8_t> board;
    std::vector<TilePoint> allClicks;  // EliminateAll, in order
};

std::vector<std::uint8_t> NestedPairsAmongUniqueTiles() {
    // 1 at (1,1) and (4,1), 2 between them, every other cell a tile of its own.
    std::vector<std::uint8_t> bytes(209);
    // These codes run from 10 to 218, so they fit a byte and cannot equal the 1s and 2s placed
    // afterwards.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(10 + i);
    bytes[0] = bytes[3] = 1;
    bytes[1] = bytes[2] = 2;
    return bytes;
}

// In the nested case the 1s at (1, 1) and (4, 1) are tried first but are walled in. The 2s side by
// side go, which frees (2, 1) and (3, 1), and the next pass joins the 1s through them. In the last
// case the 6 at (2, 2) meets (10, 5), index 86, before (2, 9), index 154, and the third 6 stays
// without a twin.
const CommandCase commandCases[] = {
    {"empty board", Bytes({}), {}},
    {"outer pair first, through row 2",
     Bytes({{{1, 1}, 1}, {{5, 1}, 1}, {{2, 1}, 2}, {{4, 1}, 2}, {{1, 3}, 3}, {{5, 3}, 3}}),
     {{1, 1}, {5, 1}, {2, 1}, {4, 1}, {1, 3}, {5, 3}}},
    {"inner pair opens the outer one", NestedPairsAmongUniqueTiles(), {{2, 1}, {3, 1}, {1, 1}, {4, 1}}},
    {"byte 255 is a tile", Bytes({{{19, 11}, 255}, {{1, 1}, 255}}), {{1, 1}, {19, 11}}},
    {"three of a kind, twins taken by rows first", Bytes({{{2, 2}, 6}, {{2, 9}, 6}, {{10, 5}, 6}}),
     {{2, 2}, {10, 5}}},
};

class CommandTest : public BoardTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, EliminateAllClicksEveryPairInOrder) {
    const CommandCase& c = GetParam();
    StartFakeGame(c.board);
    KeepSolving = 0;  // left over from an earlier command: no effect
    EliminateAll();
    EXPECT_EQ(ClickedCells(), c.allClicks);
    for (const FakeMessage& m : FakeMessages()) {
        EXPECT_EQ(m.message, FakeLeftButtonDown);
        EXPECT_EQ(m.wParam, 0u);
    }
    // The copy ends as the game's board less the pairs clicked.
    std::vector<std::int32_t> expected(c.board.begin(), c.board.end());
    // Clicking does not change the fake game's memory, so the expected copy is worked out here by
    // emptying the clicked cells.
    for (const TilePoint& p : c.allClicks)
        expected[static_cast<std::size_t>(CellIndex(p) - 1)] = 0;
    EXPECT_EQ(Cells(), expected);
    // The command ends with a pass that finds no pair, and that pass clears the flag.
    EXPECT_EQ(KeepSolving, 0);
}

TEST_P(CommandTest, EliminateOneClicksOnlyTheFirstPair) {
    const CommandCase& c = GetParam();
    StartFakeGame(c.board);
    EliminateOne();
    // Two clicks make one pair. The minimum keeps the range inside the list for the empty board,
    // where it is 0.
    const std::size_t pairs = std::min<std::size_t>(c.allClicks.size(), 2);
    EXPECT_EQ(ClickedCells(), std::vector<TilePoint>(c.allClicks.begin(), c.allClicks.begin() + static_cast<std::ptrdiff_t>(pairs)));
}

TEST_P(CommandTest, EachCommandReadsTheGameAfresh) {
    const CommandCase& c = GetParam();
    StartFakeGame(c.board);
    EliminateAll();
    // Without this the second command's clicks would follow the first one's in the log.
    FakeClearLogs();
    EliminateAll();  // the game's board has not changed, so the same clicks again
    EXPECT_EQ(ClickedCells(), c.allClicks);
}

INSTANTIATE_TEST_SUITE_P(Boards, CommandTest, testing::ValuesIn(commandCases),
                         CaseName<CommandCase>);

// No game window: the command ends before touching the game or the copy.
using NoGameTest = BoardTest;

TEST_F(NoGameTest, CommandsEndWithoutReadingOrClicking) {
    FakeAddWindow(u"QQ游戏  - 连连看角色版", 77);  // one space too many
    // The process behind the near-miss title holds a readable pair that could be joined, so
    // attaching to it by mistake would show up as clicks.
    FakeAddProcess(77, 0x0012A480, Bytes({{{1, 1}, 3}, {{2, 1}, 3}}));
    for (void (*command)() : {EliminateOne, EliminateAll}) {
        CreateBoard();
        Set({{5, 5}, {6, 5}}, 8);  // a pair in the copy that must stay untouched
        FakeClearLogs();
        command();
        EXPECT_EQ(GameProcessId, 0);
        EXPECT_TRUE(FakeMessages().empty());
        // Other calls may be in the log, such as those made while looking for the window; opening
        // a process is what must not occur.
        for (const FakeCall& call : FakeCalls())
            EXPECT_NE(call.kind, FakeCall::Open) << "no memory is read";
        EXPECT_EQ(ReadCell(TilePoint{5, 5}), 8);
        EXPECT_EQ(ReadCell(TilePoint{6, 5}), 8);
    }
}

TEST_F(NoGameTest, AGameThatHasClosedIsNotReadThroughItsOldId) {
    const WindowHandle game = StartFakeGame(Bytes({{{1, 1}, 3}, {{2, 1}, 3}}), 4242);
    EliminateOne();
    // This makes sure the first command did attach and click. Otherwise the cleared window and id
    // below would prove nothing.
    ASSERT_EQ(ClickedCells().size(), 2u);
    FakeCloseWindow(game);
    FakeAddWindow(u"another program", 4242);  // the id may name another process by now
    FakeClearLogs();
    EliminateAll();
    EXPECT_EQ(GameWindow, 0);
    EXPECT_EQ(GameProcessId, 0);
    EXPECT_TRUE(FakeMessages().empty());
    for (const FakeCall& call : FakeCalls())
        EXPECT_NE(call.kind, FakeCall::Open);
}

TEST_F(NoGameTest, UnreadableMemoryGivesAnEmptyCopyAndNoClick) {
    StartFakeGame(Bytes({{{1, 1}, 3}, {{2, 1}, 3}}));
    FakeRefuseOpens(true);
    // A joinable pair is left in the copy. If the failed read kept the old cells, the command
    // would click these two.
    Set({{5, 5}, {6, 5}}, 8);
    KeepSolving = 1;
    EliminateOne();
    EXPECT_TRUE(FakeMessages().empty());
    EXPECT_EQ(Cells(), std::vector<std::int32_t>(209, 0));
    EXPECT_EQ(KeepSolving, 0);
}

}  // namespace
