// The program's life: the Board exists before the window and outlives it, the
// hot keys live exactly as long as the window, and the buttons' commands run
// inside the event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "hot_keys.h"
#include "pair_search.h"
#include "start_program.h"
#include "window_system_fake.h"

namespace {

using Calls = std::vector<std::string>;

class StartProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDesktopReset();
        FakeWindowSystemReset();
        ReleaseBoard();
        GameWindow = 0;
        GameProcessId = 0;
    }
    void TearDown() override { ReleaseBoard(); }
};

TEST_F(StartProgramTest, RunsStartUpAndShutdownInOrder) {
    StartProgram();
    FakeProgramEnd();
    EXPECT_EQ(FakeWindowCalls(),
              (Calls{"RunAtProgramEnd", "CreateAndShowMainWindow",
                     "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 36)",
                     "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 35)",
                     "RunEventLoop",
                     "MainWindowHandle", "Unregister(8192, 100)", "MainWindowHandle", "Unregister(8192, 101)",
                     "EventLoopReturns", "ProgramEnd"}));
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
    FakeUserEvents({EliminateOne, EliminateAll, [] { DispatchHotKey(HomeHotKeyId, 0); },
                    [] { DispatchHotKey(EndHotKeyId, 0); }});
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
                        DispatchHotKey(HomeHotKeyId, 0);
                        afterHome = FakeMessages().size();
                    },
                    [] { DispatchHotKey(EndHotKeyId, 0); }});
    StartProgram();
    FakeProgramEnd();
    EXPECT_EQ(afterHome, 2u);
    EXPECT_EQ(FakeMessages().size(), 6u);  // Home's pair, then End's two pairs
}

}  // namespace
