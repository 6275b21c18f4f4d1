// Two commands never overlap: a command asked for while another waits on a
// click (as when another program sends our window a button's WM_COMMAND, or a
// hot key's notification, during that wait), by a button or by a hot key,
// runs after it, whole, in the order asked, unless it could no longer remove
// anything; and a command that throws leaves the others working.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "commands.h"
#include "desktop_fake.h"
#include "game_access.h"
#include "hot_keys.h"
#include "main_window_events.h"
#include "main_window_layout.h"
#include "pair_search.h"

namespace {

// Row 1 of the fake game: 5 5 _ 6 6. The fake game keeps its tiles, so every
// command reads both pairs afresh: Home clicks the first, End both.
const Clicks Home = {At(29, 197), At(60, 197)};
const Clicks End = {At(29, 197), At(60, 197), At(122, 197), At(153, 197)};

Clicks Join(std::initializer_list<Clicks> parts) {
    Clicks all;
    for (const Clicks& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Clicks Times(std::size_t n, const Clicks& part) {
    Clicks all;
    for (std::size_t i = 0; i < n; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDesktopReset();
        CreateBoard();
        std::vector<std::uint8_t> image(209, 0);
        image[0] = image[1] = 5;
        image[3] = image[4] = 6;
        StartFakeGame(image);
        HomeHotKeyId = 1;
        EndHotKeyId = 2;
    }
    void TearDown() override { ReleaseBoard(); }
};

// One way of asking for a command: the notification of a hot key with this
// id, or a click on the button with this control id, each as MainWindow's
// event delivers it.
struct Ask {
    bool button;
    std::int32_t id;
};
constexpr Ask HomeKey{false, 1};
constexpr Ask EndKey{false, 2};
constexpr Ask OneButton{true, OneButtonId};  // 消一个
constexpr Ask AllButton{true, AllButtonId};  // 全消

void AskFor(const Ask& ask) {
    if (ask.button)
        MainWindowButtonClicked(ask.id);
    else
        DispatchHotKey(ask.id, 0);
}

// What arrives while the first command waits on one of its clicks.
struct ArrivalCase {
    const char* what;
    Ask first;                 // the command that runs first
    std::size_t duringClick;   // while the game handles this click
    std::vector<Ask> asked;    // the commands asked for meanwhile, in order
    Clicks clicks;             // every click the game gets
};

// Runs the case's first command, asking for the others during its click, and
// returns every click the game got.
Clicks Played(const ArrivalCase& c) {
    FakeClearLogs();
    FakeWhileHandlingMessage(c.duringClick, [&c] {
        for (const Ask& ask : c.asked)
            AskFor(ask);
    });
    AskFor(c.first);
    return Clicked();
}

TEST_F(Commands, ACommandAskedForDuringAClickRunsAfterTheRunningOneWhole) {
    const ArrivalCase cases[] = {
        {"End during Home's first click", HomeKey, 1, {EndKey}, Join({Home, End})},
        {"Home during the last click of End", EndKey, 4, {HomeKey}, Join({End, Home})},
        {"Home then End during Home's second click, in that order", HomeKey, 2, {HomeKey, EndKey},
         Join({Home, Home, End})},
        {"全消 clicked during Home's first click", HomeKey, 1, {AllButton}, Join({Home, End})},
        {"消一个 clicked during the last click of 全消", AllButton, 4, {OneButton}, Join({End, Home})},
        {"消一个, then End, during the second click of 消一个", OneButton, 2, {OneButton, EndKey},
         Join({Home, Home, End})},
    };
    for (const ArrivalCase& c : cases)
        EXPECT_EQ(Played(c), c.clicks) << c.what;
}

// Against a game that hangs, another program may ask again and again. What
// comes after a waiting End would find nothing joinable (End leaves no pair),
// nor would a Home beyond the 104 pairs a board can hold: those are dropped,
// so the wait list stays bounded and everything that can still remove a pair
// runs, in order.
TEST_F(Commands, RequestsThatCouldRemoveNothingMoreAreNotKept) {
    const ArrivalCase cases[] = {
        {"Home and End after a waiting End", HomeKey, 1, {EndKey, HomeKey, EndKey}, Join({Home, End})},
        {"both buttons after a waiting 全消", OneButton, 1, {AllButton, OneButton, AllButton}, Join({Home, End})},
        {"Homes before a waiting End, then more", HomeKey, 1, {HomeKey, HomeKey, EndKey, HomeKey},
         Join({Home, Home, Home, End})},
        {"110 Homes during one click", HomeKey, 1, std::vector<Ask>(110, HomeKey), Times(105, Home)},
        {"110 Homes during End's click", EndKey, 1, std::vector<Ask>(110, HomeKey), Join({End, Times(104, Home)})},
        {"110 clicks on 消一个 during one click", OneButton, 1, std::vector<Ask>(110, OneButton), Times(105, Home)},
    };
    for (const ArrivalCase& c : cases)
        EXPECT_EQ(Played(c), c.clicks) << c.what;
}

// A command that runs into a fault ends there: the one asked for during it
// still runs, and the next one asked for later runs at once.
TEST_F(Commands, ACommandThatThrowsLeavesTheOthersRunning) {
    FakeWhileHandlingMessage(1, [] {
        DispatchHotKey(EndHotKeyId, 0);
        throw std::runtime_error("the click failed");
    });
    EXPECT_NO_THROW(RunCommand(EliminateOne));
    EXPECT_EQ(Clicked(), Join({{At(29, 197)}, End}));

    FakeClearLogs();
    RunCommand(EliminateOne);
    EXPECT_EQ(Clicked(), Home);
}

}  // namespace
