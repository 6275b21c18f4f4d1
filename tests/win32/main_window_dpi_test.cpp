// MainWindow at the scale of the display, in a process that is aware of it
// as QuilloLLK.exe is: this test carries the program's own resources,
// manifest included, and without the manifest's word Windows and Wine 10
// would tell it 96 DPI. dpi.sh runs it in a Wine session started at LLK_DPI
// dots per inch and with a standard or a taller title bar (LLK_TITLE_BAR),
// once it has seen the display come up at that DPI.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "main_window_layout.h"
#include "window_system.h"

namespace {

struct Setting {
    UINT dpi = 0;
    bool tallTitleBar = false;
};

Setting TheSetting() {
    Setting setting;
    const char* dpi = std::getenv("LLK_DPI");
    const char* titleBar = std::getenv("LLK_TITLE_BAR");
    if (dpi != nullptr)
        setting.dpi = static_cast<UINT>(std::atoi(dpi));
    setting.tallTitleBar = titleBar != nullptr && std::strcmp(titleBar, "tall") == 0;
    return setting;
}

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// What the client area must hold, from the layout's table at 96 DPI: the
// link's right and bottom edges; the buttons lie within both.
constexpr int NeededRight = 224;
constexpr int NeededBottom = 88;
// The controls' font: a 12-pixel cell at 96 DPI.
constexpr int FontCell = 12;

HWND Main() { return reinterpret_cast<HWND>(MainWindowHandle()); }

RECT ClientBox(HWND control) {
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

std::string Show(const RECT& r) {
    std::ostringstream text;
    text << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
    return text.str();
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The size of TEXT drawn in the control's own font (WM_GETFONT), its lines
// broken only at its "\r\n", or also wherever WIDTH runs out.
SIZE TextExtent(HWND control, std::u16string_view text, int width = 0) {
    const HDC dc = GetDC(control);
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width, 0};
    const std::wstring wide(reinterpret_cast<const wchar_t*>(text.data()), text.size());
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (width > 0 ? DT_WORDBREAK : 0));
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

// The cell height that the control's own font was made with (a positive
// height is the cell's, not the glyphs'). The face draws it a pixel short or
// long at some sizes; the texts are measured as drawn.
LONG FontCellOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

// Every control in its box for DPI, within rounding, and in its font for it.
void ExpectLaidOutFor(UINT dpi) {
    const int slack = dpi == 96 ? 0 : 1;
    for (const ControlLayout& control : MainWindowControls) {
        const HWND child = GetDlgItem(Main(), control.id);
        ASSERT_NE(child, nullptr) << control.id;
        const RECT box = ClientBox(child);
        const RECT expected{Scaled(control.left, dpi), Scaled(control.top, dpi),
                            Scaled(control.left + control.width, dpi), Scaled(control.top + control.height, dpi)};
        EXPECT_LE(std::abs(box.left - expected.left), slack) << control.id << " at " << Show(box) << ", not " << Show(expected);
        EXPECT_LE(std::abs(box.top - expected.top), slack) << control.id << " at " << Show(box) << ", not " << Show(expected);
        EXPECT_LE(std::abs(box.right - expected.right), slack) << control.id << " at " << Show(box) << ", not " << Show(expected);
        EXPECT_LE(std::abs(box.bottom - expected.bottom), slack) << control.id << " at " << Show(box) << ", not " << Show(expected);
        EXPECT_EQ(FontCellOf(child), Scaled(FontCell, dpi)) << control.id << ": the font's cell";
    }
}

// Each text fits its control, measured in the control's own font. A button
// draws its text inside its 3-D edge.
void ExpectTextsFitTheirControls() {
    for (const ControlLayout& control : MainWindowControls) {
        if (control.text.empty())
            continue;
        const HWND child = GetDlgItem(Main(), control.id);
        const RECT box = ClientBox(child);
        const int edge = control.kind == ControlKind::PushButton ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
        const SIZE text = TextExtent(child, control.text);
        EXPECT_LE(text.cx, box.right - box.left - edge) << control.id << ": its text is " << text.cx << " wide";
        EXPECT_LE(text.cy, box.bottom - box.top - edge) << control.id << ": its text is " << text.cy << " high";
    }
}

// Every visible control shows whole in the client area: a button or the link
// with its whole box, a label with its text (标签3's box runs past the client
// area's right edge at every scale, with only blank beyond its text). 标签1
// lies beyond it.
void ExpectEveryControlShowsWhole() {
    RECT client{};
    GetClientRect(Main(), &client);
    for (const ControlLayout& control : MainWindowControls) {
        const HWND child = GetDlgItem(Main(), control.id);
        const RECT box = ClientBox(child);
        if (control.id == HotKeyLabelId) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &client, &box)) << "标签1 shows at " << Show(box);
        } else if (control.kind == ControlKind::Label) {
            const SIZE wrapped = TextExtent(child, control.text, box.right - box.left);
            const RECT drawn{box.left, box.top, box.left + wrapped.cx, box.top + wrapped.cy};
            EXPECT_TRUE(Inside(drawn, client)) << control.id << ": its text at " << Show(drawn) << ", the client area "
                                               << Show(client);
        } else {
            EXPECT_TRUE(Inside(box, client)) << control.id << " at " << Show(box) << ", the client area " << Show(client);
        }
    }
}

void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

class ScaledMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(setting_.dpi, 0u) << "LLK_DPI names no DPI (dpi.sh sets it with the prefix's)";
        ASSERT_TRUE(CreateAndShowMainWindow());
    }
    void TearDown() override {
        if (MainWindowHandle() != 0)
            DestroyWindow(Main());
        DrainMessages();
    }
    static RECT WindowBox() {
        RECT r{};
        GetWindowRect(Main(), &r);
        return r;
    }

    const Setting setting_ = TheSetting();
};

// ---- as the window opens

// The display's DPI reached the window. Windows and Wine 10 tell it only to
// a process whose manifest declares it aware of the scale (win32.Resources
// checks that ours does), and tell any other 96 and stretch its windows as
// pictures; Wine 8 tells every process.
TEST_F(ScaledMainWindow, IsShownAtTheDisplaysDpi) {
    EXPECT_EQ(GetDpiForWindow(Main()), setting_.dpi);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), static_cast<int>(setting_.dpi));
    ReleaseDC(nullptr, screen);
}

TEST_F(ScaledMainWindow, ControlsAndFontAreTheLayoutScaled) {
    ExpectLaidOutFor(setting_.dpi);
}

TEST_F(ScaledMainWindow, EveryControlAndItsTextShowWhole) {
    ExpectTextsFitTheirControls();
    ExpectEveryControlShowsWhole();
}

// The layout's 232 x 120, scaled; or, where the frame would leave the
// controls too little of it, just large enough a client area.
TEST_F(ScaledMainWindow, IsTheLayoutsSizeScaledOrJustLargeEnough) {
    const RECT outer = WindowBox();
    RECT client{};
    GetClientRect(Main(), &client);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int frameWidth = width - client.right, frameHeight = height - client.bottom;
    std::cout << "window-size " << width << "x" << height << " client " << client.right << "x" << client.bottom
              << "\n";
    const int slack = setting_.dpi == 96 ? 0 : 1;
    EXPECT_LE(std::abs(width - std::max(Scaled(232, setting_.dpi), Scaled(NeededRight, setting_.dpi) + frameWidth)), slack);
    EXPECT_LE(std::abs(height - std::max(Scaled(120, setting_.dpi), Scaled(NeededBottom, setting_.dpi) + frameHeight)), slack);
    EXPECT_EQ(outer.left, 50);
    EXPECT_EQ(outer.top, 50);
    if (!setting_.tallTitleBar) {
        EXPECT_LE(std::abs(width - Scaled(232, setting_.dpi)), slack) << "the standard frame needs no more";
        EXPECT_LE(std::abs(height - Scaled(120, setting_.dpi)), slack) << "the standard frame needs no more";
    } else {
        EXPECT_GT(height, Scaled(120, setting_.dpi)) << "a title bar this tall leaves the controls too little";
        EXPECT_EQ(client.bottom, Scaled(NeededBottom, setting_.dpi)) << "enlarged just enough";
    }
}

// ---- moved to a display of another scale

// The GDI objects this process holds, or none where the system does not
// count them (Wine's GetGuiResources is a stub that says so).
bool CountGdiObjects(DWORD& count) {
    SetLastError(ERROR_SUCCESS);
    count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return count != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
}

// Windows sends WM_DPICHANGED on the window's own thread with the new DPI and
// the rectangle it suggests; the window takes that rectangle and lays its
// controls out for the new DPI, whatever the one it has. (Wine draws every
// frame at the system DPI, so whether the client area then holds the
// controls says nothing here.) The font made for the new DPI replaces the
// old, which is deleted: a window moved to and fro between displays holds
// no more GDI objects after a second round of moves than after the first.
TEST_F(ScaledMainWindow, ADpiChangeLaysItOutInTheSuggestedRectangle) {
    const UINT dpis[] = {120, 192, 96, 144, setting_.dpi};
    DWORD gdiObjects[2] = {};
    bool counted = true;
    for (DWORD& afterRound : gdiObjects) {
        for (const UINT dpi : dpis) {
            SCOPED_TRACE(::testing::Message() << "to " << dpi << " DPI");
            const auto replaced = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(Main(), NoteLabelId), WM_GETFONT, 0, 0));
            RECT suggested{70, 60, 70 + Scaled(232, dpi) + 3, 60 + Scaled(120, dpi) + 12};
            EXPECT_EQ(SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested)), 0);
            const RECT now = WindowBox();
            EXPECT_TRUE(EqualRect(&now, &suggested)) << Show(now) << ", not " << Show(suggested);
            ExpectLaidOutFor(dpi);
            ExpectTextsFitTheirControls();
            const auto font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(Main(), NoteLabelId), WM_GETFONT, 0, 0));
            if (font != replaced) {
                EXPECT_EQ(GetObjectType(replaced), 0u) << "the font it replaced was not deleted";
            }
        }
        counted = CountGdiObjects(afterRound) && counted;
    }
    if (counted) {
        EXPECT_EQ(gdiObjects[1], gdiObjects[0]) << "GDI objects after one round of DPI changes, then after another";
    } else {
        std::cout << "GDI objects: not counted by this system (GetGuiResources)\n";
    }
}

struct Sent {
    LPARAM lParam;
    bool posted;
};

DWORD WINAPI SendFromAnotherThread(void* what) {
    const Sent& sent = *static_cast<const Sent*>(what);
    if (sent.posted)
        return PostMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(192, 192), sent.lParam) ? 0 : GetLastError();
    SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(192, 192), sent.lParam);
    return 0;
}

// A message that ends the event loop once the loop has taken it: the window's
// rectangle is kept, and the window closed.
constexpr UINT TakeRectangleAndClose = WM_USER + 0x7F;
RECT rectangleAtClose{};

LRESULT CALLBACK TakeRectangleAndCloseHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG& message = *reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message.message == TakeRectangleAndClose) {
        GetWindowRect(Main(), &rectangleAtClose);
        PostMessageW(Main(), WM_CLOSE, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Any program may send or post the window a WM_DPICHANGED, and its lParam is
// then no rectangle of ours: 0, an address that nothing holds, or a real one
// (here, of this process) that the window must not take either. The window
// lives, stays where it is, and is laid out again for its own DPI. A posted
// one may also be taken by a loop of the system's rather than ours (while
// the user drags the window): there it must not be read either, unless it
// is memory of ours.
TEST_F(ScaledMainWindow, ADpiChangeFromAnotherThreadOrPostedMovesNothing) {
    static const RECT elsewhere{0, 0, 50, 50};
    struct Case {
        const char* what;
        Sent sent;
        bool byAnotherLoop;
    };
    const Case cases[] = {
        {"sent, lParam 0", {0, false}, false},
        {"sent, an address nothing holds", {1, false}, false},
        {"sent, a rectangle of this process", {reinterpret_cast<LPARAM>(&elsewhere), false}, false},
        {"posted, an address nothing holds", {1, true}, false},
        {"posted, a rectangle of this process", {reinterpret_cast<LPARAM>(&elsewhere), true}, false},
        {"posted, an address nothing holds, taken by another loop", {1, true}, true},
        {"posted, lParam 0, taken by another loop", {0, true}, true},
    };
    const RECT before = WindowBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sent sent = c.sent;
        const HANDLE thread = CreateThread(nullptr, 0, SendFromAnotherThread, &sent, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // A sent message is taken while this thread waits; a posted one must
        // wait in the queue for the event loop.
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, sent.posted ? 0 : QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        DWORD posting = 0;
        GetExitCodeThread(thread, &posting);
        CloseHandle(thread);
        ASSERT_EQ(posting, 0u) << "the message could not be posted";
        if (c.byAnotherLoop) {
            MSG message;
            ASSERT_TRUE(PeekMessageW(&message, Main(), WM_DPICHANGED, WM_DPICHANGED, PM_REMOVE));
            DispatchMessageW(&message);
        } else if (sent.posted) {
            const HWND main = Main();
            rectangleAtClose = RECT{};
            PostMessageW(main, TakeRectangleAndClose, 0, 0);
            const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, TakeRectangleAndCloseHook, nullptr, GetCurrentThreadId());
            RunEventLoop();
            UnhookWindowsHookEx(hook);
            EXPECT_FALSE(IsWindow(main));
            EXPECT_TRUE(EqualRect(&rectangleAtClose, &before)) << Show(rectangleAtClose) << ", not " << Show(before);
            ASSERT_TRUE(CreateAndShowMainWindow());
            continue;
        }
        const RECT now = WindowBox();
        EXPECT_TRUE(EqualRect(&now, &before)) << Show(now) << ", not " << Show(before);
        ExpectLaidOutFor(setting_.dpi);
    }
}

}  // namespace
