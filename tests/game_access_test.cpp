// Game access over the fake desktop: finding the game, copying its board out
// of its memory, the board address, and the clicks sent to the game window.
#include "board_fixture.h"
#include "hex_text.h"

namespace {

// ---- hexadecimal text

TEST(HexTextToIntTest, ConvertsTheLowThirtyTwoBits) {
    // One text and the signed 32-bit value it must give: the low 32 bits of the number, read as
    // two's complement.
    struct Case {
        std::string_view text;
        std::int32_t value;
    };
    // Past 256 digits the leading digits' weights, 16^256 and up, overflow a double.
    const std::string longText = "1" + std::string(300, '0') + "2A";
    // Each x counts as a zero digit, so the 300 of them add nothing and FF alone gives 255.
    const std::string longNonDigits = std::string(300, 'x') + "FF";
    // Three limits meet in this table. Bits above the 32nd are dropped, as 0x123456789 becomes
    // 0x23456789. A digit sum needing more than the 53 bits of a double loses its lowest bits
    // first. A character that is no digit keeps its place but counts as 0, so "-1" is 0 * 16 + 1 =
    // 1.
    const Case cases[] = {
        {"0012A480", 1221760},
        {"", 0},
        {"F", 15},
        {"10", 16},
        {"0000000A", 10},
        {"BCDE", 0xBCDE},                      // each letter its own value: none swapped
        {"7FFFFFFF", 2147483647},
        {"80000000", -2147483647 - 1},
        {"FFFFFFFF", -1},
        {"123456789", 0x23456789},             // the ninth digit falls off the top
        {"10000000000000000", 0},              // 16^16: past 64 bits, wraps rather than overflows
        {"F0000000000001", 0},                 // 56 bits: the last 1 is rounded away in double precision
        {"ff", 255},                           // lower-case digits count too
        {"1G", 16},                            // a non-digit counts as 0
        {"-1", 1},
        {longText, 42},                        // digits worth 2^64 and more wrap to nothing
        {longNonDigits, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexTextToInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(HexTextToInt(), 0) << "an absent text is the empty text";
}

// ---- finding the game

using AttachGameTest = BoardTest;

TEST_F(AttachGameTest, FindsTheGameByItsWholeTitleInAnyLetterCase) {
    struct Case {
        std::u16string title;
        bool found;
    };
    // The titles that must fail are near misses: a doubled space, a trailing space, a missing end
    // and an added end. A search by part of the title would accept some of them.
    const Case cases[] = {
        {u"QQ游戏 - 连连看角色版", true},
        {u"qq游戏 - 连连看角色版", true},
        {u"Qq游戏 - 连连看角色版", true},
        {u"QQ游戏  - 连连看角色版", false},
        {u"QQ游戏 - 连连看角色版 ", false},
        {u"QQ游戏 - 连连看", false},
        {u"QQ游戏 - 连连看角色版 - 2", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        // Windows added for the previous title would otherwise still be there to be found.
        FakeDesktopReset();
        FakeAddWindow(u"Notepad", 10);
        const WindowHandle window = FakeAddWindow(c.title, 321);
        // Both globals start at a stale value, so a failed search has to clear them and cannot
        // pass by leaving them alone.
        GameWindow = 99;
        GameProcessId = 99;
        AttachGame();
        EXPECT_EQ(GameWindow, c.found ? window : 0);
        EXPECT_EQ(GameProcessId, c.found ? 321 : 0) << "a window not found leaves no process id behind";
    }
}

// ---- copying the board

std::vector<std::uint8_t> CountingImage() {
    // 1, 0, 2, 0, 3, ... with 0xFF in the last cell.
    std::vector<std::uint8_t> bytes(209);
    // Even offsets count up and odd ones are 0: bytes[2] is 2 and bytes[3] is 0. The largest
    // value, 208 / 2 + 1 = 105, fits a byte, and neighbouring cells differ, so a copy shifted by
    // one cell shows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 2 ? 0 : static_cast<std::uint8_t>(i / 2 + 1);
    bytes[208] = 0xFF;
    return bytes;
}

using ReadBoardTest = BoardTest;

TEST_F(ReadBoardTest, CopiesTheGameBoardInCellOrder) {
    StartFakeGame(CountingImage(), 500);
    AttachGame();
    ReadBoard();
    const std::vector<std::uint8_t> image = CountingImage();
    // The bytes are unsigned, so widening them to 32 bits gives the expected codes 0 to 255 with
    // no sign.
    EXPECT_EQ(Cells(), std::vector<std::int32_t>(image.begin(), image.end()));
    EXPECT_EQ(ReadCell(209), 255) << "a byte 0xFF is tile 255, not -1";
    EXPECT_EQ(ReadCell(CellIndex(2, 1)), 0);
    EXPECT_EQ(ReadCell(CellIndex(3, 1)), 2);
}

TEST_F(ReadBoardTest, OpensReadsAndClosesOncePerByteAtTheBoardAddress) {
    StartFakeGame(CountingImage(), 500);
    AttachGame();
    // The log is emptied after AttachGame so that the calls counted below come from ReadBoard
    // alone.
    FakeClearLogs();
    ReadBoard();
    const std::vector<FakeCall>& calls = FakeCalls();
    // This has to be an assertion that ends the test, because the loop indexes the log up to
    // element 626.
    ASSERT_EQ(calls.size(), 3u * 209);
    // Cell k owns three log entries in a row. For k = 2 they are calls 3, 4 and 5, and the read is
    // at 0x0012A481, one byte past the board's start.
    for (std::int32_t k = 1; k <= 209; ++k) {
        const FakeCall& open = calls[static_cast<std::size_t>(3 * (k - 1))];
        const FakeCall& read = calls[static_cast<std::size_t>(3 * (k - 1) + 1)];
        const FakeCall& close = calls[static_cast<std::size_t>(3 * (k - 1) + 2)];
        ASSERT_EQ(open.kind, FakeCall::Open);
        EXPECT_EQ(open.subject, 500);
        ASSERT_EQ(read.kind, FakeCall::Read);
        EXPECT_EQ(read.value, 0x0012A480 + k - 1);
        ASSERT_EQ(close.kind, FakeCall::Close);
        EXPECT_EQ(close.subject, read.subject) << "the handle read through is the one closed";
    }
    EXPECT_EQ(FakeOpenHandleCount(), 0);
}

TEST_F(ReadBoardTest, WhatCannotBeReadComesOutEmpty) {
    // A way to make reading fail, kept as a plain function pointer; the lambdas below capture
    // nothing and so convert to it.
    struct Case {
        const char* name;
        void (*fail)();
    };
    const Case cases[] = {
        {"access refused", [] { FakeRefuseOpens(true); }},
        {"process gone", [] { FakeEndProcess(500); }},
    };
    for (const Case& c : cases) {
        FakeDesktopReset();
        StartFakeGame(std::vector<std::uint8_t>(209, 7), 500);
        AttachGame();
        // The copy is filled with non-zero codes first, so the zeros expected below must have been
        // written by ReadBoard.
        FillUnique();
        // The failure comes after AttachGame, so the window and process id are already known and
        // the reading itself is what fails.
        c.fail();
        ReadBoard();
        EXPECT_EQ(Cells(), std::vector<std::int32_t>(209, 0)) << c.name;
        EXPECT_EQ(FakeOpenHandleCount(), 0) << c.name;
    }
}

TEST_F(ReadBoardTest, BytesPastTheReadableImageComeOutEmpty) {
    StartFakeGame(std::vector<std::uint8_t>(100, 7), 500);  // memory ends inside the board
    AttachGame();
    ReadBoard();
    // Cell 100 is byte 99, the last one in the image; cell 101 is the first whose read fails. One
    // failed read must not spoil the cells already copied.
    EXPECT_EQ(ReadCell(100), 7);
    EXPECT_EQ(ReadCell(101), 0);
    EXPECT_EQ(ReadCell(209), 0);
}

// ---- clicks

TEST(TileCentreTest, MapsCellsToTheGameWindowsPixels) {
    struct Case {
        std::int32_t line, pixel;
    };
    // Columns are 31 pixels apart and rows 34: x = 31 * column - 2 and y = 34 * row + 163. Column
    // 19 gives 589 - 2 = 587, and row 11 gives 374 + 163 = 537.
    const Case columns[] = {{1, 29}, {2, 60}, {11, 339}, {19, 587}};
    const Case rows[] = {{1, 197}, {2, 231}, {6, 367}, {11, 537}};
    for (const Case& c : columns)
        EXPECT_EQ(TileCentreX(c.line), c.pixel) << "column " << c.line;
    for (const Case& c : rows)
        EXPECT_EQ(TileCentreY(c.line), c.pixel) << "row " << c.line;
    // The parameter packs y into the high 16 bits and x into the low 16: 197 * 65536 + 29 =
    // 12910621.
    EXPECT_EQ(TileClickParam({1, 1}), 12910621);    // 0x00C5001D: (29, 197)
    EXPECT_EQ(TileClickParam({19, 11}), 35193419);  // 0x0219024B: (587, 537)
}

using ClickPairTest = BoardTest;

TEST_F(ClickPairTest, SendsTwoLeftButtonDownsInOrder) {
    const WindowHandle game = StartFakeGame({});
    // A second window makes sure the clicks go to the game and not to whichever window was added
    // last.
    FakeAddWindow(u"another window", 9);
    AttachGame();
    const TilePoint first{3, 4}, second{5, 4};
    EXPECT_EQ(ClickPair(first, second), 1);
    ASSERT_EQ(FakeMessages().size(), 2u);
    for (const FakeMessage& m : FakeMessages()) {
        EXPECT_EQ(m.window, game);
        EXPECT_EQ(m.message, FakeLeftButtonDown);
        EXPECT_EQ(m.wParam, 0u);
    }
    // Column 3 is at 31 * 3 - 2 = 91, column 5 at 153, and row 4 at 34 * 4 + 163 = 299.
    EXPECT_EQ(FakeMessages()[0].lParam, 91 + 299 * 65536);
    EXPECT_EQ(FakeMessages()[1].lParam, 153 + 299 * 65536);
}

// The answer 1 does not tell whether the clicks arrived: GameWindow still holds the closed
// window's handle here and no message is logged.
TEST_F(ClickPairTest, StillAnswersOneWhenTheWindowIsGone) {
    const WindowHandle game = StartFakeGame({});
    AttachGame();
    FakeCloseWindow(game);
    EXPECT_EQ(ClickPair({1, 1}, {2, 1}), 1);
    EXPECT_TRUE(FakeMessages().empty());
}

}  // namespace
