// The Win32 calls of desktop.h, under Wine: finding a window by title,
// reading another process's memory byte by byte, and clicks as messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "board.h"
#include "board_memory.h"
#include "click.h"
#include "desktop.h"
#include "game_access.h"
#include "test_window.h"

namespace {

// ---- a window of our own that records the messages it is sent

std::vector<MSG> received;

// Keeps only the mouse messages, so whatever else Windows sends the window can't upset the counts
// the click tests check. Moves and button releases are kept as well, so a click that sent more
// than button-downs would show up as extra entries.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE)
        received.push_back({window, message, wParam, lParam, 0, {}});
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* title) { return MakeTestWindow(RecordingProc, L"QuilloRecordingWindow", title, 0); }

// ---- the practice game as a child process

// The board it starts from: columns 1-18 of every row hold nine pairs of
// side-by-side tiles, column 19 is empty. Codes run 1, 2, ... with one pair of
// 0xFF (row 6, columns 1-2) to show that a byte reads as 255, not -1.
std::array<std::uint8_t, 209> OpeningBoard() {
    std::array<std::uint8_t, 209> board{};
    // Both columns of a pair get the same code because (column + 1) / 2 rounds down: in row 1,
    // columns 1 and 2 give 1, and columns 17 and 18 give 9. Row 11 ends at 10 * 9 + 9 = 99.
    for (int row = 1; row <= 11; ++row)
        for (int column = 1; column <= 18; ++column)
            board[static_cast<std::size_t>((row - 1) * 19 + column - 1)] =
                static_cast<std::uint8_t>((row - 1) * 9 + (column + 1) / 2);
    // The codes above stop at 99, so without this pair no byte would have its top bit set and a
    // sign-extending read would go unnoticed.
    board[5 * 19 + 0] = board[5 * 19 + 1] = 0xFF;
    return board;
}

std::wstring BesideThisProgram(const std::wstring& relative) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    // Keeps the path up to and including its last separator. With no separator, find_last_of gives
    // npos, npos + 1 wraps to 0, and `relative` comes back alone.
    return p.substr(0, p.find_last_of(L"\\/") + 1) + relative;
}

// practice-game.exe started on OpeningBoard() with the given options, and
// ended when this goes out of scope.
class PracticeGameProcess {
public:
    explicit PracticeGameProcess(const std::wstring& options = L"") {
        // The process id keeps test programs running at the same time off each other's file. Two
        // objects alive in one process would share it, and the first to go would delete it.
        boardFile_ = BesideThisProgram(L"opening-board-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
        if (FILE* file = _wfopen(boardFile_.c_str(), L"wb")) {
            const auto board = OpeningBoard();
            // Writes one board row per line: the break follows every 19th number, first at i = 18.
            for (std::size_t i = 0; i < board.size(); ++i)
                std::fprintf(file, "%d%c", board[i], (i + 1) % 19 ? ' ' : '\n');
            std::fclose(file);
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // A named, non-const string, because CreateProcessW may write into the command line it is
        // given.
        std::wstring commandLine = L"\"" + BesideThisProgram(L"..\\..\\bin\\practice-game.exe") + L"\" --board \"" +
                                   boardFile_ + L"\" " + options;
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &info_) != 0;
        // Ready once its window exists: the board is in place before that.
        // 30 s at most, for a slow start under emulation on a busy machine.
        for (int i = 0; started_ && i < 600 && window_ == 0; ++i) {
            const WindowHandle w = FindTopLevelWindow(GameWindowTitle);
            // Another process may own a window with the same title, so only one belonging to the
            // child just started counts. If none turns up in time, window_ stays 0, which is why
            // the tests check Window() before anything else.
            if (w != 0 && WindowProcessId(w) == static_cast<std::int32_t>(info_.dwProcessId))
                window_ = w;
            else
                Sleep(50);
        }
    }
    ~PracticeGameProcess() {
        DeleteFileW(boardFile_.c_str());
        if (!started_)
            return;
        TerminateProcess(info_.hProcess, 0);
        // TerminateProcess returns before the process is really gone. Without the wait, the next
        // test could find the old game's window by its title.
        WaitForSingleObject(info_.hProcess, 5000);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    WindowHandle Window() const { return window_; }
    std::int32_t Id() const { return static_cast<std::int32_t>(info_.dwProcessId); }

private:
    std::wstring boardFile_;
    PROCESS_INFORMATION info_{};
    // Guards the destructor: info_ holds handles to terminate and close only when CreateProcessW
    // succeeded.
    bool started_ = false;
    WindowHandle window_ = 0;
};

// ---- finding the window

struct TitleCase {
    const char16_t* asked;
    bool found;
};

TEST(FindTopLevelWindow, MatchesTheWholeTitleInAnyLetterCase) {
    const HWND own = MakeWindow(L"QQ游戏 - 连连看角色版");
    ASSERT_NE(own, nullptr);
    const TitleCase cases[] = {
        {u"QQ游戏 - 连连看角色版", true},
        {u"qq游戏 - 连连看角色版", true},
        {u"Qq游戏 - 连连看角色版", true},
        {u"QQ游戏 -  连连看角色版", false},  // one extra space
        {u"QQ游戏 - 连连看角色版 ", false},
        {u"QQ游戏 - 连连看", false},
    };
    for (const TitleCase& c : cases) {
        const WindowHandle found = FindTopLevelWindow(c.asked);
        EXPECT_EQ(found, c.found ? reinterpret_cast<WindowHandle>(own) : 0)
            << std::string(reinterpret_cast<const char*>(c.asked));
    }
    EXPECT_EQ(WindowProcessId(reinterpret_cast<WindowHandle>(own)), static_cast<std::int32_t>(GetCurrentProcessId()));
    // Must go before the next test, which expects no window with this title.
    DestroyWindow(own);
}

// Holds only while no game, real or practice, is open on the same desktop.
TEST(FindTopLevelWindow, NoWindowGivesNoProcess) {
    EXPECT_EQ(FindTopLevelWindow(u"QQ游戏 - 连连看角色版"), 0);
    EXPECT_EQ(WindowProcessId(0), 0);
}

// ---- reading another process

TEST(ReadGameByte, ReadsThePracticeGamesBoardOutOfItsProcess) {
    const PracticeGameProcess game;
    ASSERT_NE(game.Window(), 0) << "practice-game.exe did not start (or found no memory at 0x0012A480)";
    const auto expected = OpeningBoard();
    for (std::int32_t k = 1; k <= 209; ++k)
        ASSERT_EQ(ReadGameByte(game.Id(), static_cast<std::int32_t>(GameBoardAddress) + k - 1), expected[static_cast<std::size_t>(k - 1)])
            << "cell " << k;
    EXPECT_EQ(ReadGameByte(game.Id(), static_cast<std::int32_t>(GameBoardAddress) + 5 * 19), 255);
}

// Goes through the globals: AttachGame takes no arguments and leaves the window and process id in
// GameWindow and GameProcessId. Cells count from 1, so cell k is compared with byte k - 1.
TEST(ReadGameByte, AttachGameAndReadBoardFillTheBoardFromTheGame) {
    const PracticeGameProcess game;
    ASSERT_NE(game.Window(), 0);
    CreateBoard();
    AttachGame();
    EXPECT_EQ(GameWindow, game.Window());
    EXPECT_EQ(GameProcessId, game.Id());
    ReadBoard();
    const auto expected = OpeningBoard();
    for (std::int32_t k = 1; k <= 209; ++k)
        EXPECT_EQ(ReadCell(k), expected[static_cast<std::size_t>(k - 1)]) << "cell " << k;
    ReleaseBoard();
}

// Zero is also the code of an empty cell, so a caller can't tell a failed read from a cell without
// a tile.
TEST(ReadGameByte, AFailedReadGivesZero) {
    const PracticeGameProcess game;
    ASSERT_NE(game.Window(), 0);
    EXPECT_EQ(ReadGameByte(game.Id(), 0x10), 0) << "an address nothing is mapped at";
    EXPECT_EQ(ReadGameByte(0, static_cast<std::int32_t>(GameBoardAddress)), 0) << "no process";
    EXPECT_EQ(ReadGameByte(0x7FFFFFF0, static_cast<std::int32_t>(GameBoardAddress)), 0) << "a process id nobody has";
}

// Columns 1-18 of the opening board hold no zero, so zeros there can only come from reads that
// failed, not from the board's contents.
TEST(ReadGameByte, GivesZeroWhereTheGameKeepsItsBoardOutOfReach) {
    const PracticeGameProcess game(L"--no-access");
    ASSERT_NE(game.Window(), 0);
    for (std::int32_t k = 1; k <= 209; ++k)
        ASSERT_EQ(ReadGameByte(game.Id(), static_cast<std::int32_t>(GameBoardAddress) + k - 1), 0) << "cell " << k;
}

TEST(ReadProcessByte, LeavesTheByteAloneWhenTheReadFails) {
    const PracticeGameProcess game;
    ASSERT_NE(game.Window(), 0);
    const ProcessHandle process = OpenProcessForReading(game.Id());
    ASSERT_NE(process, 0);
    // A marker that is neither 0 nor the board's first code, 1, so an overwrite by either would be
    // seen.
    std::uint8_t byte = 0xAB;
    ReadProcessByte(process, 0x10, byte);
    EXPECT_EQ(byte, 0xAB);
    // The same handle still reads after a failed attempt.
    ReadProcessByte(process, static_cast<std::int32_t>(GameBoardAddress), byte);
    EXPECT_EQ(byte, OpeningBoard()[0]);
    CloseProcess(process);
    CloseProcess(0);  // closing nothing does nothing
}

// ---- clicks

struct ClickCase {
    // Points are {column, row}, counted from 1. The LPARAMs carry x in the low word and y in the
    // high word.
    TilePoint first, second;
    LPARAM firstParam, secondParam;
};

TEST(ClickPair, SendsTwoLeftButtonDownsAtTheTileCentresInOrder) {
    const HWND own = MakeWindow(L"click target");
    GameWindow = reinterpret_cast<WindowHandle>(own);
    // Tile centres lie at x = 29 + 31 * (column - 1) and y = 197 + 34 * (row - 1). So {3, 4} is
    // 91, 299, and {19, 11} is 587, 537, or 0x24B and 0x219.
    const ClickCase cases[] = {
        {{3, 4}, {5, 4}, 91 + 299 * 65536, 153 + 299 * 65536},
        {{1, 1}, {19, 11}, 0x00C5001D, 0x0219024B},
        {{19, 11}, {1, 1}, 0x0219024B, 0x00C5001D},
    };
    for (const ClickCase& c : cases) {
        received.clear();
        EXPECT_EQ(ClickPair(c.first, c.second), 1);
        // The test runs no message loop of its own, so both messages must have reached
        // RecordingProc by the time ClickPair returns.
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(received[0].wParam, 0u);
        EXPECT_EQ(received[0].lParam, c.firstParam);
        EXPECT_EQ(received[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(received[1].wParam, 0u);
        EXPECT_EQ(received[1].lParam, c.secondParam);
    }
    DestroyWindow(own);
    GameWindow = 0;
}

TEST(ClickPair, ToNoWindowIsHarmlessAndStillReportsDone) {
    GameWindow = 0;
    // The list is shared by the whole file and may still hold the previous test's clicks.
    received.clear();
    // The result is 1 here too, so it doesn't tell a caller whether a click reached a window.
    EXPECT_EQ(ClickPair({1, 1}, {2, 1}), 1);
    EXPECT_TRUE(received.empty());
}

}  // namespace
