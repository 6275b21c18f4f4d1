// MainWindow on Windows: its class, its controls, its window procedure and the
// event loop. What each event runs lives in main_window_events.cpp; here each
// message is one dispatch, and only what is Win32's own is done here.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "hot_key_facility_win32.h"
#include "main_window_dpi_win32.h"
#include "main_window_events.h"
#include "main_window_layout.h"
#include "resource.h"
#include "window_system.h"

namespace {

constexpr wchar_t MainWindowClass[] = L"QuilloLLKMainWindow";

// The window system's record of its one window: set as the window is created,
// cleared when it is gone. The program's logic asks for it through
// MainWindowHandle() and keeps no copy.
HWND theMainWindow = nullptr;

const wchar_t* Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

// ---- controls

// The Win32 class and styles of one kind of control.
const wchar_t* ControlClass(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton: return L"BUTTON";
    case ControlKind::Label: return L"STATIC";
    case ControlKind::Hyperlink: return WC_LINK;
    }
    return L"STATIC";
}

DWORD ControlStyle(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton: return BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER | WS_TABSTOP;
    case ControlKind::Label: return SS_LEFT;
    case ControlKind::Hyperlink: return WS_TABSTOP;
    }
    return 0;
}

// A SysLink shows as a link only the part of its text inside <a>...</a>.
std::wstring ControlText(const ControlLayout& control) {
    std::wstring text(Wide(control.text), control.text.size());
    return control.kind == ControlKind::Hyperlink ? L"<a>" + text + L"</a>" : text;
}

// The notification event of 标签1: the hot-key facility sends it each press.
// Another program may send or post the label the same message with any id:
// only the press the facility is handing on counts.
// Like every procedure the system calls, it lets no exception out.
LRESULT CALLBACK HotKeyLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == HotKeyNotifyMessage && TakeHandedOnHotKey(wParam)) {
        try {
            HotKeyLabelNotified(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam));
        } catch (...) {
        }
        return 0;
    }
    return DefSubclassProc(label, message, wParam, lParam);
}

// Each control in its box at 96 DPI and without its font: LayOutMainWindow
// then gives it both for the window's DPI.
void CreateControls(HWND window) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const ControlLayout& control : MainWindowControls) {
        CreateWindowExW(0, ControlClass(control.kind), ControlText(control).c_str(),
                        WS_CHILD | WS_VISIBLE | ControlStyle(control.kind), control.left, control.top, control.width,
                        control.height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance,
                        nullptr);
    }
    SetWindowSubclass(GetDlgItem(window, HotKeyLabelId), HotKeyLabelProc, 0, 0);
}

// Opens the maker's blog in the user's browser. shell32, and the libraries it
// brings with it, are loaded only now, from the system folder (never from a
// folder an attacker could write to): most runs never open the link, and
// loading them at start-up makes the window come a good tenth later.
void OpenMakerBlog(HWND window) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::wstring library = std::wstring(system, length) + L"\\shell32.dll";
    const HMODULE shell = LoadLibraryW(library.c_str());
    if (shell == nullptr)
        return;
    using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    // Through void(*)(): the one function type a pointer may be cast from and
    // to without the compiler taking it for a mistake.
    const auto shellExecute = reinterpret_cast<ShellExecuteFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "ShellExecuteW")));
    const std::wstring address(Wide(MakerBlogAddress), MakerBlogAddress.size());
    if (shellExecute != nullptr)
        shellExecute(window, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // shell32 stays loaded: the browser may still be starting on its threads.
}

// ---- messages from other programs

// Any program on the desktop can send or post our window any message, with
// any parameters, and the system hands a pointer on unchanged between
// processes: it is an address in the sender's memory, or none at all. An
// access violation is no exception that catch (...) stops, so the program
// would die with its hot keys. So each message is acted on only when it can
// be told to come from our own controls or the system.

// True while this thread handles a message that another thread or another
// program sent it (SendMessage, SendNotifyMessage, SendMessageCallback), and
// whatever our own windows send each other meanwhile; false for a message
// posted, or sent by this thread on its own.
bool SentByAnotherThread() { return InSendMessageEx(nullptr) != ISMEX_NOSEND; }

// True when the `size` bytes at `address` are memory of this process that can
// be read. Asked of the system, never tried (a read that faults cannot be
// caught), and without touching a guard page. Nothing else in this program
// frees memory meanwhile: it has one thread.
bool IsReadable(const void* address, std::size_t size) {
    constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = at + size;
    if (end < at)
        return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0 ||
            region.State != MEM_COMMIT || (region.Protect & readable) == 0 || (region.Protect & PAGE_GUARD) != 0)
            return false;
        at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

// The address in lParam, when this thread may read `size` bytes there: the
// message came from our own controls or the system, on this thread, or was
// posted with an address of ours. Else null: sent by another thread, or
// nothing readable there. (A posted message cannot be told from one this
// thread sent, and may come through a loop of the system's, such as the one
// that moves the window while the user drags it.)
const void* OwnAddress(LPARAM lParam, std::size_t size) {
    const auto* const address = reinterpret_cast<const void*>(lParam);
    return SentByAnotherThread() || !IsReadable(address, size) ? nullptr : address;
}

// ---- events of MainWindow

// Created: the window and all five controls exist before the event runs,
// since the hot keys it registers name both, and are laid out for the DPI
// the window is shown at. The system sends WM_CREATE from this thread only;
// another program's copy would register the keys again under new ids, which
// no press would carry.
LRESULT OnCreate(HWND window) {
    if (SentByAnotherThread())
        return 0;
    theMainWindow = window;
    CreateControls(window);
    LayOutMainWindow(window, MainWindowDpi(window));
    MainWindowCreated();
    return 0;
}

// A button click runs its command to the end, inside the click. A click is
// our own button's BN_CLICKED, naming the button itself: from the button, or
// from a tool that clicks it for the user (an automation or accessibility
// tool sends the same WM_COMMAND, or BM_CLICK to the button). Nothing in it
// is a pointer.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && lParam != 0 && reinterpret_cast<HWND>(lParam) == GetDlgItem(window, id))
        MainWindowButtonClicked(id);
    return 0;
}

// The hyperlink opens the maker's blog when clicked or entered. Our controls
// send their notifications from this thread; the header of any other (sent by
// another thread, or posted: Wine lets any program post a WM_NOTIFY) is read
// only where it is memory of ours.
LRESULT OnNotify(HWND window, LPARAM lParam) {
    const auto* const address = static_cast<const NMHDR*>(OwnAddress(lParam, sizeof(NMHDR)));
    if (address == nullptr)
        return 0;
    const NMHDR& header = *address;
    if (header.hwndFrom == GetDlgItem(window, HyperlinkId) && (header.code == NM_CLICK || header.code == NM_RETURN))
        OpenMakerBlog(window);
    return 0;
}

// About to be destroyed: the window still exists, so the keys can be
// unregistered under its handle. The event loop is told to end first, so that
// it ends even if the event fails; it ends once a command the close came in
// the middle of has stopped and returned.
LRESULT OnDestroy() {
    PostQuitMessage(0);
    MainWindowAboutToBeDestroyed();
    return 0;
}

LRESULT HandleMainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_NOTIFY: return OnNotify(window, lParam);
    // Only ids the facility registered for this window are handed on.
    case WM_HOTKEY: ForwardHotKey(window, wParam, lParam); return 0;
    case WM_DESTROY: return OnDestroy();
    case WM_NCDESTROY: theMainWindow = nullptr; break;
    case WM_DPICHANGED:
        return OnDpiChanged(window, wParam, static_cast<const RECT*>(OwnAddress(lParam, sizeof(RECT))));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The system calls this procedure, and an exception cannot unwind through the
// system's frames beneath it (on 32-bit Windows it would end the program), so
// none gets out: a handler that throws has simply done what it could. Except
// the created event: a window whose hot keys may be missing is not made at all
// (-1 fails CreateWindowExW, which destroys the window again).
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMainWindowMessage(window, message, wParam, lParam);
    } catch (...) {
        return message == WM_CREATE ? -1 : 0;
    }
}

void RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_QUILLO_LLK));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MainWindowClass;
    RegisterClassExW(&windowClass);
}

}  // namespace

// ---- the calls of window_system.h

bool CreateAndShowMainWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterMainWindowClass(instance);
    // A fixed frame: a title bar with a close and a minimize box, no resizing.
    const std::wstring title(Wide(MainWindowTitle), MainWindowTitle.size());
    const HWND window = CreateWindowExW(0, MainWindowClass, title.c_str(),
                                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, MainWindowLeft,
                                        MainWindowTop, MainWindowWidth, MainWindowHeight, nullptr, nullptr, instance,
                                        nullptr);
    if (window == nullptr)
        return false;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return true;
}

void RunEventLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Windows sends WM_DPICHANGED, never posts it: a posted one is another
        // program's, and even an address of ours in it is no rectangle for us.
        if (message.message == WM_DPICHANGED)
            message.lParam = 0;
        // Tab and Space move between and press the buttons, as in a dialog.
        if (theMainWindow != nullptr && IsDialogMessageW(theMainWindow, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

WindowHandle MainWindowHandle() { return reinterpret_cast<WindowHandle>(theMainWindow); }

WindowHandle HotKeyLabelHandle() {
    return reinterpret_cast<WindowHandle>(GetDlgItem(theMainWindow, HotKeyLabelId));
}
