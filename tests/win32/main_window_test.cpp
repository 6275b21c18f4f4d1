// MainWindow under Wine: its place, size, controls and texts; the hot keys it
// holds while it exists; hot-key notifications and button clicks reaching the
// two commands; a creation the system refuses; and the end of the event loop
// when it is closed, even in the middle of a command.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "board_memory.h"
#include "game_access.h"
#include "hot_keys.h"
#include "test_window.h"
#include "window_system.h"

namespace {

// ---- an in-process stand-in for the game: a window with the game's title
// that records its clicks, and a board at the game's address in this process

std::vector<LPARAM> clicks;
// Run once while the game handles its next click: what may reach our thread
// while a command waits on that click.
std::function<void()> whileClicked;

LRESULT CALLBACK GameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        clicks.push_back(lParam);
        if (whileClicked)
            std::exchange(whileClicked, nullptr)();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeGameWindow() { return MakeTestWindow(GameProc, L"QuilloInProcessGame", L"QQ游戏 - 连连看角色版", 300); }

constexpr LPARAM At(LPARAM x, LPARAM y) { return x + y * 65536; }
// Row 1 of the board: 5 5 _ 6 6. One pair, then both.
const std::vector<LPARAM> FirstPair = {At(29, 197), At(60, 197)};
const std::vector<LPARAM> BothPairs = {At(29, 197), At(60, 197), At(122, 197), At(153, 197)};

// A helper window that tries to take a hot key for itself.
bool KeyIsFree(UINT virtualKey) {
    const HWND helper = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const bool free = RegisterHotKey(helper, 0xB000, 0, virtualKey) != 0;
    UnregisterHotKey(helper, 0xB000);
    DestroyWindow(helper);
    return free;
}

constexpr wchar_t ProgramWindowTitle[] = L"Quillo连连看辅助1.0";

// A WH_CBT hook of this thread that refuses to let a top-level window titled
// like MainWindow be made, as the system does when it runs out of window
// handles or desktop heap: CreateWindowExW then fails.
LRESULT CALLBACK RefuseMainWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW& made = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (made.hwndParent == nullptr && made.lpszName != nullptr && std::wcscmp(made.lpszName, ProgramWindowTitle) == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// Every window of this thread with MainWindow's title, whether the program
// still records it or not: a case that failed half-way may have left one
// that the next case would find.
void DestroyMainWindows() {
    HWND window;
    while ((window = FindWindowW(nullptr, ProgramWindowTitle)) != nullptr &&
           GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && DestroyWindow(window)) {
    }
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBoard();
        board_ = ClaimGameBoardMemory();
        ASSERT_NE(board_, nullptr) << "no memory at 0x0012A480 in this process";
        std::fill(board_, board_ + 209, std::uint8_t{0});
        board_[0] = board_[1] = 5;
        board_[3] = board_[4] = 6;
        clicks.clear();
        whileClicked = nullptr;
    }
    void TearDown() override {
        if (MainWindowHandle() != 0)
            DestroyWindow(Main());
        DestroyMainWindows();
        if (game_ != nullptr)
            DestroyWindow(game_);
        DrainMessages();
        ReleaseBoard();
    }

    void OpenMainWindow() {
        CreateAndShowMainWindow();
        ASSERT_NE(MainWindowHandle(), 0);
    }
    void StartGame() { game_ = MakeGameWindow(); }
    static HWND Main() { return reinterpret_cast<HWND>(MainWindowHandle()); }
    static HWND Control(int id) { return GetDlgItem(Main(), id); }
    static void PressHotKey(std::int32_t id, UINT virtualKey) {
        SendMessageW(Main(), WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(0, virtualKey));
    }

    std::uint8_t* board_ = nullptr;
    HWND game_ = nullptr;
};

// ---- layout

struct ControlCase {
    int id;
    const wchar_t* className;
    RECT client;  // left, top, right, bottom in MainWindow's client area
    const wchar_t* text;
};

TEST_F(MainWindow, HasItsTitlePlaceSizeAndFiveControls) {
    OpenMainWindow();
    wchar_t text[256] = {};
    GetWindowTextW(Main(), text, 256);
    EXPECT_STREQ(text, ProgramWindowTitle);
    RECT frame{};
    GetWindowRect(Main(), &frame);
    EXPECT_EQ(frame.left, 50);
    EXPECT_EQ(frame.top, 50);
    EXPECT_EQ(frame.right - frame.left, 232);
    EXPECT_EQ(frame.bottom - frame.top, 120);
    EXPECT_TRUE(IsWindowVisible(Main()));

    const ControlCase controls[] = {
        {1001, L"SysLink", {0, 72, 224, 88}, L"点击进入Quillo's Blog"},
        {1002, L"Static", {8, 48, 232, 72}, L"说明：打开辅助，游戏开始后，\r\n按End键秒杀，Home一个一个消。"},
        {1003, L"Button", {8, 8, 90, 47}, L"消一个\r\n(Home键)"},
        {1004, L"Button", {136, 8, 218, 47}, L"全消\r\n(End键)"},
        {1005, L"Static", {560, 40, 656, 64}, L""},
    };
    for (const ControlCase& c : controls) {
        const HWND control = Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        EXPECT_EQ(_wcsicmp(className, c.className), 0) << c.id << ": " << className;
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.client.left) << c.id;
        EXPECT_EQ(r.top, c.client.top) << c.id;
        EXPECT_EQ(r.right, c.client.right) << c.id;
        EXPECT_EQ(r.bottom, c.client.bottom) << c.id;
        EXPECT_TRUE(IsWindowVisible(control)) << c.id;
        wchar_t caption[256] = {};
        GetWindowTextW(control, caption, 256);
        // A SysLink may hand back its <a> markup with the caption.
        EXPECT_NE(std::wstring(caption).find(c.text), std::wstring::npos) << c.id;
    }
    // Two-line button captions break at their line feed.
    EXPECT_TRUE(GetWindowLongW(Control(1003), GWL_STYLE) & BS_MULTILINE);
    EXPECT_TRUE(GetWindowLongW(Control(1004), GWL_STYLE) & BS_MULTILINE);
}

TEST_F(MainWindow, HotKeyLabelLiesWhollyOutsideTheClientArea) {
    OpenMainWindow();
    RECT client{}, label{}, overlap{};
    GetClientRect(Main(), &client);
    GetWindowRect(Control(1005), &label);
    MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&label), 2);
    EXPECT_FALSE(IntersectRect(&overlap, &client, &label));
}

// ---- hot keys

TEST_F(MainWindow, HoldsHomeAndEndExactlyWhileItExists) {
    ASSERT_TRUE(KeyIsFree(VK_HOME));
    OpenMainWindow();
    EXPECT_NE(HomeHotKeyId, EndHotKeyId);
    EXPECT_FALSE(KeyIsFree(VK_HOME));
    EXPECT_FALSE(KeyIsFree(VK_END));
    DestroyWindow(Main());
    EXPECT_TRUE(KeyIsFree(VK_HOME));
    EXPECT_TRUE(KeyIsFree(VK_END));
    EXPECT_EQ(MainWindowHandle(), 0);
}

// The about-to-be-destroyed handling itself gives the keys back: run while the
// window and this thread are still alive, it must leave both keys free for
// another window. (Wine also frees a window's keys when the window goes, so
// the test above cannot tell whether the handling did.)
TEST_F(MainWindow, ItsAboutToBeDestroyedHandlingReleasesBothKeys) {
    OpenMainWindow();
    ASSERT_FALSE(KeyIsFree(VK_HOME));
    ASSERT_FALSE(KeyIsFree(VK_END));
    SendMessageW(Main(), WM_DESTROY, 0, 0);
    EXPECT_TRUE(IsWindow(Main())) << "the window must still exist for this test to mean anything";
    EXPECT_TRUE(KeyIsFree(VK_HOME));
    EXPECT_TRUE(KeyIsFree(VK_END));
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the event loop is told to end";
}

struct HotKeyCase {
    const char* what;
    bool home;  // which registered id the notification carries; neither when
    bool end;   // both are false
    std::vector<LPARAM> clicks;
};

TEST_F(MainWindow, AHotKeyReachesItsCommandThroughTheLabel) {
    StartGame();
    const HotKeyCase cases[] = {
        {"Home", true, false, FirstPair},
        {"End", false, true, BothPairs},
        {"an id nobody registered", false, false, {}},
    };
    OpenMainWindow();
    for (const HotKeyCase& c : cases) {
        clicks.clear();
        const std::int32_t id = c.home ? HomeHotKeyId : c.end ? EndHotKeyId : HomeHotKeyId + EndHotKeyId + 100;
        PressHotKey(id, c.home ? VK_HOME : VK_END);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(MainWindow, ButtonClicksRunTheCommands) {
    StartGame();
    OpenMainWindow();
    SendMessageW(Control(1003), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, FirstPair);
    clicks.clear();
    SendMessageW(Control(1004), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, BothPairs);
}

// A button's WM_COMMAND or BM_CLICK sent to the window while a command waits
// on a click (as another program may send it) runs its command after that
// one, whole; so does a hot-key notification.
TEST_F(MainWindow, ACommandAskedForDuringAClickRunsAfterTheRunningOne) {
    struct Case {
        const char* what;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"WM_COMMAND of 全消",
         [] { SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), reinterpret_cast<LPARAM>(Control(1004))); }},
        {"BM_CLICK on 全消", [] { SendMessageW(Control(1004), BM_CLICK, 0, 0); }},
        {"the End key", [] { PressHotKey(EndHotKeyId, VK_END); }},
    };
    StartGame();
    OpenMainWindow();
    std::vector<LPARAM> expected = FirstPair;
    expected.insert(expected.end(), BothPairs.begin(), BothPairs.end());
    for (const Case& c : cases) {
        clicks.clear();
        whileClicked = c.ask;
        SendMessageW(Control(1003), BM_CLICK, 0, 0);  // 消一个
        EXPECT_EQ(clicks, expected) << c.what;
    }
}

TEST_F(MainWindow, AKeyHeldElsewhereLeavesTheOtherKeyAndTheButtonsWorking) {
    const HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(holder, 0xB001, 0, VK_HOME));
    StartGame();
    OpenMainWindow();
    EXPECT_FALSE(KeyIsFree(VK_END)) << "End is ours";
    PressHotKey(EndHotKeyId, VK_END);
    EXPECT_EQ(clicks, BothPairs);
    clicks.clear();
    SendMessageW(Control(1003), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, FirstPair);
    UnregisterHotKey(holder, 0xB001);
    DestroyWindow(holder);
}

// ---- messages from another thread or program

// One message that another thread sends or posts to MainWindow or to 标签1,
// and whether the system let it go (a pointer message cannot be posted).
struct Delivery {
    HWND to;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted;
    bool delivered = false;
    DWORD error = 0;  // why it was not
};

// Generous: the window answers at once unless it is stuck.
constexpr UINT AnswerWithin = 10000;

DWORD WINAPI Deliver(void* parameter) {
    Delivery& d = *static_cast<Delivery*>(parameter);
    DWORD_PTR result = 0;
    d.delivered = d.posted ? PostMessageW(d.to, d.message, d.wParam, d.lParam) != 0
                           : SendMessageTimeoutW(d.to, d.message, d.wParam, d.lParam, SMTO_NORMAL, AnswerWithin,
                                                 &result) != 0;
    if (!d.delivered)
        d.error = GetLastError();
    return 0;
}

// Delivers `d` from a thread of its own, while this thread handles what comes
// (a message sent from another thread is handled only while its receiver asks
// for messages); then what was posted. The other thread gives up on an answer
// after AnswerWithin, and this one waits until it has ended, so that it never
// outlives the case, nor writes to `d` once the case has gone on. False when
// it could not be started.
bool FromAnotherThread(Delivery& d) {
    const HANDLE thread = CreateThread(nullptr, 0, Deliver, &d, 0, nullptr);
    if (thread == nullptr)
        return false;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        DrainMessages();
    CloseHandle(thread);
    DrainMessages();
    return true;
}

// A link's click notification, in this process's memory.
NMHDR LinkClick(HWND from) { return NMHDR{from, 1001, static_cast<UINT>(NM_CLICK)}; }

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int ChildCount(HWND window) {
    int count = 0;
    EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool Shell32Loaded() { return GetModuleHandleW(L"shell32.dll") != nullptr; }

// Counts the access violations raised on one thread while it lives: also
// those the system then drops (64-bit Wine drops a fault inside a window
// procedure that it called for a message sent from another thread, where
// 32-bit Windows ends the program).
class AccessViolations {
public:
    AccessViolations() {
        thread_ = GetCurrentThreadId();
        handler_ = AddVectoredExceptionHandler(1, Count);
    }
    ~AccessViolations() { RemoveVectoredExceptionHandler(handler_); }
    AccessViolations(const AccessViolations&) = delete;
    AccessViolations& operator=(const AccessViolations&) = delete;
    static int Seen() { return seen_; }

private:
    static LONG CALLBACK Count(EXCEPTION_POINTERS* exception) {
        if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && GetCurrentThreadId() == thread_)
            ++seen_;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static inline DWORD thread_ = 0;
    static inline int seen_ = 0;
    void* handler_ = nullptr;
};

// Another thread (standing for another program, whose pointers would not even
// be addresses in our memory) sends or posts the window and the label what
// neither our controls nor the system would: notifications with no header, a
// header out of reach or running out of it, or one of a window not ours; a
// DPI change whose rectangle runs out of reach; commands of other ids
// and codes, or naming no button or the wrong one; hot keys of ids not ours;
// a second creation; and the private message ranges. None may crash the
// program, click the game, open the link, or cost the window its keys, and
// End then clears the board as before.
TEST_F(MainWindow, AnotherThreadsMessagesRunNothingAndHarmNothing) {
    StartGame();
    OpenMainWindow();
    ASSERT_FALSE(Shell32Loaded()) << "the link is followed only when clicked, so nothing has loaded shell32 yet";
    const HWND main = Main();
    const HWND label = Control(1005);
    const HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    void* const unmapped = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);  // reserved, never readable
    ASSERT_NE(unmapped, nullptr);
    // Two pages, the first readable and the second only reserved: what lies
    // in the last bytes of the first starts readable and runs on into memory
    // that is not. There, our link's handle, as a header would begin.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    auto* const edge = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(VirtualAlloc(edge, page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    const HWND link = Control(1001);
    std::memcpy(edge + page - sizeof link, &link, sizeof link);
    const LPARAM linkBeforeThePageEnds = reinterpret_cast<LPARAM>(edge + page - sizeof link);
    const LPARAM halfARectangleBeforeThePageEnds = reinterpret_cast<LPARAM>(edge + page - sizeof(RECT) / 2);
    // A creation's structure, as the system hands one with every WM_CREATE:
    // copied into our memory when another program sends it, and read by Wine
    // 10 even from another thread of ours, which drops the message unanswered
    // when there is none.
    CREATESTRUCTW creation{};
    creation.lpszName = L"QuilloLLK";
    creation.lpszClass = L"QuilloLLKMainWindow";
    NMHDR ourLinksClick = LinkClick(Control(1001));
    NMHDR othersClick = LinkClick(other);
    const auto at = [](const void* p) { return reinterpret_cast<LPARAM>(p); };
    const auto button = [](int id) { return reinterpret_cast<LPARAM>(Control(id)); };
    const WPARAM notOurs = static_cast<WPARAM>(HomeHotKeyId + EndHotKeyId + 100);
    const WPARAM home = static_cast<WPARAM>(HomeHotKeyId);
    const WPARAM end = static_cast<WPARAM>(EndHotKeyId);
    const LPARAM endKey = MAKELPARAM(0, VK_END);
    const AccessViolations violations;

    const struct {
        const char* what;
        Delivery d;
    } cases[] = {
        {"WM_NOTIFY, lParam 0", {main, WM_NOTIFY, 1001, 0, false}},
        {"WM_NOTIFY, an address not readable", {main, WM_NOTIFY, 1001, at(unmapped), false}},
        {"WM_NOTIFY, a low address", {main, WM_NOTIFY, 1001, 0x10, false}},
        {"WM_NOTIFY, our link's click sent by another thread", {main, WM_NOTIFY, 1001, at(&ourLinksClick), false}},
        {"WM_NOTIFY, a click of a window not ours", {main, WM_NOTIFY, 1001, at(&othersClick), false}},
        {"WM_NOTIFY posted, lParam 0", {main, WM_NOTIFY, 1001, 0, true}},
        {"WM_NOTIFY posted, an address not readable", {main, WM_NOTIFY, 1001, at(unmapped), true}},
        {"WM_NOTIFY posted, our link's handle, then a page not readable",
         {main, WM_NOTIFY, 1001, linkBeforeThePageEnds, true}},
        {"WM_DPICHANGED posted and taken by another loop, a rectangle running into a page not readable",
         {main, WM_DPICHANGED, MAKEWPARAM(96, 96), halfARectangleBeforeThePageEnds, true}},
        {"WM_COMMAND, 消一个's id and BN_CLICKED, no window", {main, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0, false}},
        {"WM_COMMAND, 消一个's id naming 全消", {main, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), button(1004), false}},
        {"WM_COMMAND, 全消's id naming a window not ours", {main, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), at(other), false}},
        {"WM_COMMAND, 全消 double-clicked", {main, WM_COMMAND, MAKEWPARAM(1004, BN_DOUBLECLICKED), button(1004), false}},
        {"WM_COMMAND, 全消 taking the focus", {main, WM_COMMAND, MAKEWPARAM(1004, BN_SETFOCUS), button(1004), false}},
        {"WM_COMMAND, 全消's id as an accelerator", {main, WM_COMMAND, MAKEWPARAM(1004, 1), 0, false}},
        {"WM_COMMAND, the link's id", {main, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), button(1001), false}},
        {"WM_COMMAND, the label's id", {main, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), button(1005), false}},
        {"WM_COMMAND, IDOK", {main, WM_COMMAND, IDOK, 0, false}},
        {"WM_COMMAND posted, 全消's id, no window", {main, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0, true}},
        {"WM_HOTKEY, an id not ours", {main, WM_HOTKEY, notOurs, endKey, false}},
        {"WM_HOTKEY, id 0", {main, WM_HOTKEY, 0, endKey, false}},
        {"WM_HOTKEY, the largest id", {main, WM_HOTKEY, ~WPARAM{0}, endKey, false}},
        {"WM_HOTKEY posted, an id not ours", {main, WM_HOTKEY, notOurs, endKey, true}},
        {"WM_CREATE again", {main, WM_CREATE, 0, at(&creation), false}},
        {"the label's notification, Home's id", {label, WM_APP + 1, home, 0, false}},
        {"the label's notification posted, End's id", {label, WM_APP + 1, end, endKey, true}},
        {"the label's notification, an id not ours", {label, WM_APP + 1, notOurs, 0, false}},
        {"WM_APP + 1 to the window, End's id", {main, WM_APP + 1, end, endKey, false}},
        {"WM_USER", {main, WM_USER, end, 0, false}},
        {"WM_USER + 1, lParam not readable", {main, WM_USER + 1, end, at(unmapped), false}},
        {"WM_USER + 1 to the label", {label, WM_USER + 1, home, at(unmapped), false}},
        {"WM_APP", {main, WM_APP, home, 0, false}},
        {"WM_APP + 2 posted", {main, WM_APP + 2, home, at(unmapped), true}},
        {"WM_APP + 0x3FFF to the label", {label, WM_APP + 0x3FFF, end, at(unmapped), false}},
    };
    for (const auto& c : cases) {
        clicks.clear();
        Delivery d = c.d;
        const int violationsBefore = AccessViolations::Seen();
        ASSERT_TRUE(FromAnotherThread(d)) << c.what << ": no thread to send it from";
        EXPECT_EQ(AccessViolations::Seen(), violationsBefore) << c.what << ": an access violation, which ends the program";
        EXPECT_TRUE(d.delivered || d.posted) << c.what << ": not answered within 10 s (error " << d.error << ")";
        EXPECT_EQ(clicks, std::vector<LPARAM>{}) << c.what << ": the game was clicked";
        EXPECT_FALSE(Shell32Loaded()) << c.what << ": the link was followed";
        EXPECT_EQ(MainWindowHandle(), reinterpret_cast<WindowHandle>(main)) << c.what;
        EXPECT_EQ(ChildCount(main), 5) << c.what;
        EXPECT_FALSE(KeyIsFree(VK_HOME)) << c.what << ": Home is no longer ours";
        EXPECT_FALSE(KeyIsFree(VK_END)) << c.what << ": End is no longer ours";
        // The board is still cleared as before, by the key's own route.
        PressHotKey(EndHotKeyId, VK_END);
        EXPECT_EQ(clicks, BothPairs) << c.what << ": End afterwards";
    }
    VirtualFree(unmapped, 0, MEM_RELEASE);
    VirtualFree(edge, 0, MEM_RELEASE);
    DestroyWindow(other);
}

// Our own thread's notification with a header is read, but the link is
// followed only for a click of our own link, not of a window that merely
// bears its id.
TEST_F(MainWindow, OnlyOurOwnLinksClickIsFollowed) {
    OpenMainWindow();
    ASSERT_FALSE(Shell32Loaded()) << "the link is followed only when clicked, so nothing has loaded shell32 yet";
    const HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    NMHDR othersClick = LinkClick(other);
    SendMessageW(Main(), WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&othersClick));
    EXPECT_FALSE(Shell32Loaded()) << "a click of a window not ours was followed";
    DestroyWindow(other);
}

// ---- a creation that fails

// Start-up learns that there is no window, so it can end the program instead
// of waiting for events that will never come.
TEST_F(MainWindow, ReportsACreationTheSystemRefuses) {
    const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseMainWindow, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const bool made = CreateAndShowMainWindow();
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(made);
    EXPECT_EQ(MainWindowHandle(), 0);
    EXPECT_EQ(FindWindowW(nullptr, ProgramWindowTitle), nullptr);
    EXPECT_TRUE(KeyIsFree(VK_HOME));
    EXPECT_TRUE(KeyIsFree(VK_END));
}

// ---- closing

TEST_F(MainWindow, ClosingEndsTheEventLoopWithTheKeysReleased) {
    OpenMainWindow();
    PostMessageW(Main(), WM_CLOSE, 0, 0);
    RunEventLoop();
    EXPECT_EQ(MainWindowHandle(), 0);
    EXPECT_TRUE(KeyIsFree(VK_HOME));
    EXPECT_TRUE(KeyIsFree(VK_END));
    EXPECT_NE(Board, nullptr) << "released only at program end";
}

// Another program closes the window while a command waits on the game, with
// a button's WM_COMMAND waiting behind it: the running command clicks its
// pair, the waiting one never runs, and the event loop ends.
TEST_F(MainWindow, ClosedWhileACommandWaitsOnlyThatCommandEnds) {
    StartGame();
    OpenMainWindow();
    const HWND main = Main();
    whileClicked = [main] {
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, 1004)));
        SendMessageW(main, WM_CLOSE, 0, 0);
    };
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(Control(1003)));
    EXPECT_EQ(clicks, FirstPair);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(MainWindowHandle(), 0);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the event loop is told to end";
}

}  // namespace
