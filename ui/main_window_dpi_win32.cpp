// MainWindow laid out for the scale of its display. The calls that only
// Windows 10 has are looked up at run time, so that the program still starts
// on Windows 7.
#include "main_window_dpi_win32.h"

#include <algorithm>
#include <cstdint>

#include "looked_up_functions_win32.h"
#include "main_window_layout.h"

namespace {

// The DPI the layout was drawn at: a scale of 100%.
constexpr int LayoutDpi = 96;

// The controls' font: its cell is 12 layout pixels high (see MakeControlFont).
constexpr std::int32_t ControlFontCell = 12;

// ---- the calls that Windows 7 lacks

// A function of user32 by name (looked_up_functions_win32.h), or null on a
// Windows that has none. Imported, any one of them would keep the program
// from starting at all there.
template <typename Function>
Function User32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    // Through void(*)(): the one function type a pointer may be cast from and
    // to without the compiler taking it for a mistake.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

// The system DPI: every window's before Windows 8.1, and the best there is
// where Windows has no per-window call (8.1 itself).
UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : LayoutDpi;
}

// The outer rectangle of a window whose client area is `client`, its frame
// as Windows draws it at `dpi`. Before Windows 10 the frame is the system
// DPI's whatever the window's.
RECT FrameAround(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjustForDpi = User32Function<AdjustForDpi>(AdjustWindowRectExForDpiName);
    if (adjustForDpi != nullptr)
        adjustForDpi(&client, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

// ---- sizes at a DPI

int Scaled(std::int32_t pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), LayoutDpi); }

// A control's box at `dpi`. Its edges are scaled, not its size, so that
// controls that touch at 96 DPI (标签3 above the link) still touch.
RECT ControlBox(const ControlLayout& control, UINT dpi) {
    return {Scaled(control.left, dpi), Scaled(control.top, dpi), Scaled(control.left + control.width, dpi),
            Scaled(control.top + control.height, dpi)};
}

// The client area the controls need: the boxes of the buttons and the link.
// A label needs only its text, which starts at the box's left edge and ends
// well before its right one: 标签3's box runs on to 232, past the right edge
// of the client area that 232 outer pixels leave (226, inside Windows'
// standard 3-pixel frame), but its longer line ends near 190. 标签1 lies
// beyond the window on purpose.
RECT ClientAreaNeeded(UINT dpi) {
    RECT needed{0, 0, 0, 0};
    for (const ControlLayout& control : MainWindowControls) {
        if (control.kind == ControlKind::Label)
            continue;
        const RECT box = ControlBox(control, dpi);
        needed.right = std::max(needed.right, box.right);
        needed.bottom = std::max(needed.bottom, box.bottom);
    }
    return needed;
}

// The layout's outer size at `dpi`, each side made longer where the frame
// (a taller title bar, a thicker border) leaves less than the controls need.
SIZE OuterSize(HWND window, UINT dpi) {
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    const RECT frame = FrameAround(ClientAreaNeeded(dpi), style, exStyle, dpi);
    return {std::max<LONG>(Scaled(MainWindowWidth, dpi), frame.right - frame.left),
            std::max<LONG>(Scaled(MainWindowHeight, dpi), frame.bottom - frame.top)};
}

// ---- the controls

// The system's message font with a 12-pixel cell at 96 DPI, as the layout
// was drawn for (9 points): two lines fill the 24-pixel note. The face is the
// system's own; the character set is the one our texts are written in,
// Simplified Chinese, whatever the system's ANSI code page: with the system's
// own (often DEFAULT_CHARSET, which means that code page's) a Western code
// page would draw the Latin letters in one font and the Chinese in a linked
// one, and the window would look different from one code page to the next.
HFONT MakeControlFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = Scaled(ControlFontCell, dpi);  // positive: the cell height, not the glyphs'
    metrics.lfMessageFont.lfCharSet = GB2312_CHARSET;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The font the controls of `window` are drawn in (none yet as they are
// created), with its cell height.
HFONT ControlsFont(HWND window, LONG& cell) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, NoteLabelId), WM_GETFONT, 0, 0));
    LOGFONTW described{};
    cell = font != nullptr && GetObjectW(font, sizeof described, &described) != 0 ? described.lfHeight : 0;
    return font;
}

// Every control in its box and font for `dpi`. The font is the window's own:
// held by its controls, made as the window is created and again for each new
// DPI, when the one it replaces is deleted once no control uses it. It goes
// with the window (Wine's SysLink deletes the font it holds as it is
// destroyed; a program has the one window).
void LayOutControls(HWND window, UINT dpi) {
    LONG cell = 0;
    const HFONT old = ControlsFont(window, cell);
    const HFONT font = cell == Scaled(ControlFontCell, dpi) ? old : MakeControlFont(dpi);
    for (const ControlLayout& control : MainWindowControls) {
        const HWND child = GetDlgItem(window, control.id);
        const RECT box = ControlBox(control, dpi);
        SetWindowPos(child, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (old != nullptr && old != font)
        DeleteObject(old);
}

}  // namespace

UINT MainWindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>(GetDpiForWindowName);
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    return dpi != 0 ? dpi : SystemDpi();
}

void LayOutMainWindow(HWND window, UINT dpi) {
    LayOutControls(window, dpi);
    const SIZE size = OuterSize(window, dpi);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows sends WM_DPICHANGED from within this thread, with the new DPI in
// wParam and, in lParam, the rectangle it suggests: the window's own scaled,
// on the new display. Any other WM_DPICHANGED (another program can send or
// post one) comes here without a rectangle, and is taken as news that the
// scale may have changed: the window is laid out again at the DPI that
// Windows gives it, in place.
LRESULT OnDpiChanged(HWND window, WPARAM wParam, const RECT* suggested) {
    const UINT dpi = HIWORD(wParam);
    if (suggested == nullptr || dpi == 0) {
        LayOutMainWindow(window, MainWindowDpi(window));
        return 0;
    }
    LayOutControls(window, dpi);
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}
