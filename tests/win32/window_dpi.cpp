// What scale the display and a window are shown at, seen as Windows shows it
// to a program that is aware of every display's scale (per monitor, as
// QuilloLLK.exe declares itself): its pixels are the screen's own. A program
// that is not aware is told 96 DPI and stretched as a picture, by Windows and
// by Wine 10 alike, so only such a program can tell whether a setting of the
// scale took effect. For the display-scale tests (dpi.sh).
//
//   window-dpi display       "display DPI N, system DPI N, title bar N": the
//                            DPI that a window on the main display is shown
//                            at, the system's DPI and the title bar's height
//   window-dpi window TITLE  "dpi N, AWARENESS, WIDTHxHEIGHT": the DPI of the
//                            top-level window titled TITLE, how its thread
//                            declared itself (unaware, system, per-monitor)
//                            and its outer size
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

const wchar_t* AwarenessName(DPI_AWARENESS awareness) {
    switch (awareness) {
    case DPI_AWARENESS_UNAWARE: return L"unaware";
    case DPI_AWARENESS_SYSTEM_AWARE: return L"system";
    case DPI_AWARENESS_PER_MONITOR_AWARE: return L"per-monitor";
    default: return L"invalid";
    }
}

// The DPI a window of this process gets on the main display: a window that
// is never shown, at the main display's top left corner.
int Display() {
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (probe == nullptr) {
        std::fwprintf(stderr, L"window-dpi: no window could be made (error %lu)\n", GetLastError());
        return 1;
    }
    const UINT dpi = GetDpiForWindow(probe);
    DestroyWindow(probe);
    std::wprintf(L"display DPI %u, system DPI %u, title bar %d\n", dpi, GetDpiForSystem(),
                 GetSystemMetricsForDpi(SM_CYCAPTION, dpi));
    return 0;
}

int Window(const wchar_t* title) {
    const HWND window = FindWindowW(nullptr, title);
    if (window == nullptr) {
        std::fwprintf(stderr, L"window-dpi: no window titled '%ls'\n", title);
        return 1;
    }
    RECT outer{};
    GetWindowRect(window, &outer);
    std::wprintf(L"dpi %u, %ls, %ldx%ld\n", GetDpiForWindow(window),
                 AwarenessName(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window))),
                 outer.right - outer.left, outer.bottom - outer.top);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Per monitor, the second version from Windows 10 1703 on. Wine 8 takes
    // it and yet says it failed (error 87), so what counts is what the
    // process is afterwards.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const DPI_AWARENESS awareness = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    if (awareness != DPI_AWARENESS_PER_MONITOR_AWARE) {
        std::fwprintf(stderr, L"window-dpi: could not declare itself aware of each display's scale (it is %ls)\n",
                      AwarenessName(awareness));
        return 1;
    }
    if (argc == 2 && std::wcscmp(argv[1], L"display") == 0)
        return Display();
    if (argc == 3 && std::wcscmp(argv[1], L"window") == 0)
        return Window(argv[2]);
    std::fwprintf(stderr, L"usage: window-dpi display\n       window-dpi window TITLE\n");
    return 2;
}
