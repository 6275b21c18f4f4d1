// The hot keys: what InstallHotKeys and RemoveHotKeys ask of the window
// system, and which command DispatchHotKey runs, seen as the clicks that reach
// a fake game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "hot_keys.h"
#include "window_system.h"
#include "window_system_fake.h"

namespace {

using Calls = std::vector<std::string>;

// A game whose row 1 holds two adjacent pairs, 5 5 _ 6 6: one pair at a time
// clicks (1,1) and (2,1), all pairs click (4,1) and (5,1) as well.
const std::vector<std::intptr_t> FirstPair = {At(29, 197), At(60, 197)};
const std::vector<std::intptr_t> BothPairs = {At(29, 197), At(60, 197), At(122, 197), At(153, 197)};

class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDesktopReset();
        FakeWindowSystemReset();
        CreateBoard();
        GameWindow = 0;
        GameProcessId = 0;
        HomeHotKeyId = 0;
        EndHotKeyId = 0;
    }
    void TearDown() override { ReleaseBoard(); }

    static void StartGame() {
        std::vector<std::uint8_t> image(209, 0);
        image[0] = image[1] = 5;
        image[3] = image[4] = 6;
        StartFakeGame(image);
    }

    static std::vector<std::intptr_t> ClickedParams() {
        std::vector<std::intptr_t> params;
        for (const FakeMessage& m : FakeMessages()) {
            EXPECT_EQ(m.message, FakeLeftButtonDown);
            EXPECT_EQ(m.wParam, 0u);
            params.push_back(m.lParam);
        }
        return params;
    }
};

TEST_F(HotKeys, InstallRegistersHomeThenEndOnTheMainWindowForTheLabel) {
    FakeUserEvents({});
    FakeHotKeyIds({7, 9});
    CreateAndShowMainWindow();  // its created event runs InstallHotKeys
    EXPECT_EQ(FakeWindowCalls(), (Calls{"CreateAndShowMainWindow",
                                        "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 36)",
                                        "MainWindowHandle", "HotKeyLabelHandle", "Register(8192, 8208, 0, 35)"}));
    EXPECT_EQ(HomeHotKeyId, 7);
    EXPECT_EQ(EndHotKeyId, 9);
}

TEST_F(HotKeys, RemoveUnregistersHomeThenEndWithTheIdsInstallGot) {
    FakeHotKeyIds({31, 30});
    CreateAndShowMainWindow();
    const std::size_t before = FakeWindowCalls().size();
    RemoveHotKeys();
    EXPECT_EQ(Calls(FakeWindowCalls().begin() + static_cast<std::ptrdiff_t>(before), FakeWindowCalls().end()), (Calls{"MainWindowHandle", "Unregister(8192, 31)",
                                        "MainWindowHandle", "Unregister(8192, 30)"}));
}

// Ids as InstallHotKeys stored them, the notification's two parameters, and
// the clicks the game then receives.
struct DispatchCase {
    const char* what;
    std::int32_t homeId, endId;
    std::int32_t hotKeyId, extra;
    std::vector<std::intptr_t> clicks;
};

class DispatchHotKeyCases : public HotKeys, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchHotKeyCases, RunsTheCommandOfTheMatchingId) {
    const DispatchCase& c = GetParam();
    StartGame();
    HomeHotKeyId = c.homeId;
    EndHotKeyId = c.endId;
    DispatchHotKey(c.hotKeyId, c.extra);
    EXPECT_EQ(ClickedParams(), c.clicks) << c.what;
}

// The game board is read afresh by each command, and the fake game keeps its
// tiles, so with equal ids EliminateAll clicks the first pair again.
INSTANTIATE_TEST_SUITE_P(
    Ids, DispatchHotKeyCases,
    ::testing::Values(
        DispatchCase{"Home: one pair", 1, 2, 1, 0, FirstPair},
        DispatchCase{"End: every pair", 1, 2, 2, 0, BothPairs},
        DispatchCase{"End tested on its own, whatever Home's id", 2, 1, 1, 0, BothPairs},
        DispatchCase{"neither id: nothing", 1, 2, 3, 0, {}},
        DispatchCase{"id 0 before any registration matches neither", 1, 2, 0, 0, {}},
        DispatchCase{"extra is not looked at (Home)", 1, 2, 1, 0x00230000, FirstPair},
        DispatchCase{"extra is not looked at (End)", 1, 2, 2, -1, BothPairs},
        DispatchCase{"extra equal to an id is not looked at", 1, 2, 3, 2, {}},
        DispatchCase{"equal ids: one pair, then every pair", 5, 5, 5, 0,
                     {At(29, 197), At(60, 197), At(29, 197), At(60, 197), At(122, 197), At(153, 197)}}),
    [](const ::testing::TestParamInfo<DispatchCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(HotKeys, HomeAndEndWithoutTheGameClickNothing) {
    HomeHotKeyId = 1;
    EndHotKeyId = 2;
    DispatchHotKey(1, 0);
    DispatchHotKey(2, 0);
    EXPECT_TRUE(FakeMessages().empty());
    EXPECT_EQ(FakeOpenHandleCount(), 0);
}

}  // namespace
