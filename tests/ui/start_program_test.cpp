// The program's life: the Board exists before the window and outlives it, the
// hot keys live exactly as long as the window, the buttons' commands run
// inside the event loop, and nothing clicks the game once the window is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "hot_keys.h"
#include "main_window_layout.h"
#include "pair_search.h"
#include "start_program.h"
#include "window_system.h"
#include "window_system_fake.h"

namespace {

using Calls = std::vector<std::string>;

// Row 1 of the fake game: 5 5 _ 6 6 _ 7 7. End removes the three pairs from
// the left, Home the first. The fake game keeps its tiles.
const Clicks EndClicks = {At(29, 197), At(60, 197), At(122, 197), At(153, 197), At(215, 197), At(246, 197)};
const Clicks HomeClicks = {At(29, 197), At(60, 197)};

void StartThreePairGame() {
    std::vector<std::uint8_t> image(209, 0);
    image[0] = image[1] = 5;
    image[3] = image[4] = 6;
    image[6] = image[7] = 7;
    StartFakeGame(image);
}

class StartProgramTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { ReleaseBoard(); }

    static void Reset() {
        FakeDesktopReset();
        FakeWindowSystemReset();
        ReleaseBoard();
        GameWindow = 0;
        GameProcessId = 0;
    }
};

TEST_F(StartProgramTest, RunsStartUpAndShutdownInOrder) {
    EXPECT_EQ(StartProgram(), 0);
    FakeProgramEnd();
    EXPECT_EQ(FakeWindowCalls(),
              (Calls{"RunAtProgramEnd", "CreateAndShowMainWindow",
                     "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 36)",
                     "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 35)",
                     "RunEventLoop",
                     "MainWindowHandle", "Unregister(8192, 100)", "MainWindowHandle", "Unregister(8192, 101)",
                     "EventLoopReturns", "ProgramEnd"}));
}

// With no window, nothing could ever end the event loop, and the program would
// wait unseen forever holding no keys: it ends at once, with a failure. So it
// does when the system refuses the window, and when the window's created
// event throws, which fails the creation: the window is destroyed again.
TEST_F(StartProgramTest, EndsWithAFailureWithoutWaitingWhenTheWindowCannotBeMade) {
    const struct {
        const char* what;
        void (*fault)();
        Calls calls;  // every call into the window system before the program end
    } cases[] = {
        {"refused by the system", FakeMainWindowCannotBeMade, {"RunAtProgramEnd", "CreateAndShowMainWindow"}},
        {"created event throws at Home's registration", [] { FakeRegistrationThrows(0); },
         {"RunAtProgramEnd", "CreateAndShowMainWindow",
          "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 36)"}},
        {"created event throws at End's registration", [] { FakeRegistrationThrows(1); },
         {"RunAtProgramEnd", "CreateAndShowMainWindow",
          "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 36)",
          "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 35)"}},
    };
    for (const auto& c : cases) {
        Reset();
        c.fault();
        bool eventRan = false;
        FakeUserEvents({[&] { eventRan = true; }});
        int status = 0;
        EXPECT_NO_THROW(status = StartProgram()) << c.what;
        EXPECT_NE(status, 0) << c.what;
        EXPECT_EQ(FakeWindowCalls(), c.calls) << c.what;
        EXPECT_EQ(MainWindowHandle(), 0) << c.what << ": a window is left";
        // The fake's event loop, like the real one, handles what comes whether
        // or not a window exists: an event that ran means the loop was entered.
        EXPECT_FALSE(eventRan) << c.what << ": the event loop was entered without a window";
        ASSERT_NE(Board, nullptr) << c.what << ": released at program end, as always";
        FakeProgramEnd();
        EXPECT_EQ(Board, nullptr) << c.what;
    }
}

TEST_F(StartProgramTest, BoardIsEmptyBeforeTheFirstEventAndReleasedOnlyAtProgramEnd) {
    bool boardSeen = false;
    FakeUserEvents({[&] {
        ASSERT_NE(Board, nullptr);
        EXPECT_EQ(Board->firstDimension, 19);
        EXPECT_EQ(Board->secondDimension, 11);
        EXPECT_TRUE(std::all_of(std::begin(Board->cells), std::end(Board->cells), [](std::int32_t c) { return c == 0; }));
        boardSeen = true;
    }});
    StartProgram();
    EXPECT_TRUE(boardSeen);
    EXPECT_NE(Board, nullptr) << "the window is gone but the program has not ended yet";
    FakeProgramEnd();
    EXPECT_EQ(Board, nullptr);
}

TEST_F(StartProgramTest, ButtonsAndHotKeysWithoutTheGameDoNothingVisible) {
    FakeUserEvents({[] { FakeClickControl(OneButtonId); }, [] { FakeClickControl(AllButtonId); },
                    [] { FakeNotifyHotKeyLabel(HomeHotKeyId); }, [] { FakeNotifyHotKeyLabel(EndHotKeyId); }});
    StartProgram();
    FakeProgramEnd();
    EXPECT_TRUE(FakeMessages().empty());
}

TEST_F(StartProgramTest, TheTwoHotKeysRunTheirCommandsWhileTheWindowIsOpen) {
    std::vector<std::uint8_t> image(209, 0);
    image[0] = image[1] = 5;
    image[3] = image[4] = 6;
    FakeAddWindow(u"QQ游戏 - 连连看角色版", 77);
    FakeAddProcess(77, 0x0012A480, image);
    std::size_t afterHome = 0;
    FakeUserEvents({[&] {
                        FakeNotifyHotKeyLabel(HomeHotKeyId);
                        afterHome = FakeMessages().size();
                    },
                    [] { FakeNotifyHotKeyLabel(EndHotKeyId); }});
    StartProgram();
    FakeProgramEnd();
    EXPECT_EQ(afterHome, 2u);
    EXPECT_EQ(FakeMessages().size(), 6u);  // Home's pair, then End's two pairs
}

// One click on 按钮1 runs Home once, one on 按钮2 End once; the other controls
// run nothing.
TEST_F(StartProgramTest, EachButtonRunsItsCommandOnce) {
    const struct {
        const char* what;
        std::int32_t control;
        Clicks clicks;
    } cases[] = {
        {"按钮1", OneButtonId, HomeClicks},
        {"按钮2", AllButtonId, EndClicks},
        {"标签3", NoteLabelId, {}},
        {"超级链接框1", HyperlinkId, {}},
        {"标签1", HotKeyLabelId, {}},
    };
    for (const auto& c : cases) {
        Reset();
        StartThreePairGame();
        FakeUserEvents({[&c] { FakeClickControl(c.control); }});
        EXPECT_EQ(StartProgram(), 0) << c.what;
        EXPECT_EQ(Clicked(), c.clicks) << c.what;
    }
}

// The window is closed while a command waits on the game (another program
// sent the close): the running command ends its work, the ones asked for
// behind it never reach the game, and the program ends.
TEST_F(StartProgramTest, ClosingDuringACommandDropsTheCommandsWaitingBehindIt) {
    struct Case {
        const char* what;
        bool homeFirst;           // the running command: Home, or else End
        std::size_t duringClick;  // the click during which the rest happens
        std::vector<bool> asked;  // meanwhile, in order: Home (true) or End
        std::size_t clicks;       // all the game gets: the running command's
    };
    const Case cases[] = {
        {"End asked for during Home's first click", true, 1, {false}, 2},
        {"Home and End during Home's second click", true, 2, {true, false}, 2},
        {"Home during End's third click", false, 3, {true}, 4},
        {"nothing waiting", true, 1, {}, 2},
    };
    std::vector<std::uint8_t> image(209, 0);
    image[0] = image[1] = 5;
    image[3] = image[4] = 6;
    for (const Case& c : cases) {
        Reset();
        StartFakeGame(image);
        FakeWhileHandlingMessage(c.duringClick, [&c] {
            for (const bool home : c.asked)
                FakeNotifyHotKeyLabel(home ? HomeHotKeyId : EndHotKeyId);
            FakeCloseMainWindow();
        });
        FakeUserEvents({[&c] { FakeNotifyHotKeyLabel(c.homeFirst ? HomeHotKeyId : EndHotKeyId); }});
        EXPECT_EQ(StartProgram(), 0) << c.what;
        FakeProgramEnd();
        EXPECT_EQ(FakeMessages().size(), c.clicks) << c.what;
        const Calls& calls = FakeWindowCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Unregister(8192, 100)"), 1) << c.what;
        EXPECT_EQ(calls.back(), "ProgramEnd") << c.what;
    }
}

// The window is closed while End waits on the game, during the first or the
// second click of a pair: End gives that pair its second click and stops. The
// game gets exactly the pairs begun, never half of one, whichever route asked
// for End.
TEST_F(StartProgramTest, ClosingDuringEndStopsItAfterThePairItIsClicking) {
    const struct {
        const char* what;
        bool byButton;            // 全消, or else the End key
        std::size_t duringClick;  // the click during which the window is closed
        std::size_t clicks;       // how many of End's clicks the game gets
    } cases[] = {
        {"first click of the first pair, 全消", true, 1, 2},
        {"second click of the first pair, End key", false, 2, 2},
        {"first click of the second pair, End key", false, 3, 4},
        {"second click of the second pair, 全消", true, 4, 4},
        {"first click of the last pair, 全消", true, 5, 6},
        {"second click of the last pair, End key", false, 6, 6},
    };
    for (const auto& c : cases) {
        Reset();
        StartThreePairGame();
        FakeWhileHandlingMessage(c.duringClick, [] { FakeCloseMainWindow(); });
        FakeUserEvents({[&c] {
            if (c.byButton)
                FakeClickControl(AllButtonId);
            else
                FakeNotifyHotKeyLabel(EndHotKeyId);
        }});
        EXPECT_EQ(StartProgram(), 0) << c.what;
        const Clicks begun(EndClicks.begin(), EndClicks.begin() + static_cast<std::ptrdiff_t>(c.clicks));
        EXPECT_EQ(Clicked(), begun) << c.what;
    }
}

}  // namespace
