// Clicks a button of another program's window the way an automation or
// accessibility tool does, by a message sent from this process: the parent's
// WM_COMMAND with BN_CLICKED, or BM_CLICK to the button itself. Or closes that
// window as such a tool or a task manager does, with a sent WM_CLOSE.
// SendMessage returns once the message has been handled, so this returns only
// then. Or sends or posts any message, as any program on the desktop can, to
// that window or one of its controls. For the fault tests of QuilloLLK.exe.
//
//   send-click TITLE CONTROL-ID command|bm_click
//   send-click TITLE --close
//   send-click TITLE --send|--post CONTROL-ID MESSAGE WPARAM LPARAM
//
// In the last form CONTROL-ID 0 is the window itself; MESSAGE, WPARAM and
// LPARAM are numbers (0x... for hexadecimal), or for WPARAM and LPARAM
// `@ID`, the handle of the window's control ID, and for LPARAM `header`, the
// address of a link's click notification (NMHDR) in this program's memory,
// naming the window's control 1001: an address that means nothing in the
// receiver. A message the system will not carry to the other process says
// "refused" and exits 3.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// Generous: the program answers at once unless it is stuck.
constexpr UINT AnswerWithin = 60000;

int Sent(LRESULT sent) {
    if (sent == 0) {
        std::fwprintf(stderr, L"send-click: no answer (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

// A number, `@ID` (the handle of the window's control ID) or, where `header`
// is given, its address.
ULONG_PTR Parameter(HWND window, const wchar_t* text, const void* header) {
    if (text[0] == L'@')
        return reinterpret_cast<ULONG_PTR>(GetDlgItem(window, _wtoi(text + 1)));
    if (header != nullptr && std::wcscmp(text, L"header") == 0)
        return reinterpret_cast<ULONG_PTR>(header);
    return static_cast<ULONG_PTR>(std::wcstoull(text, nullptr, 0));
}

int SendOrPost(HWND window, bool post, wchar_t** argv) {
    const int id = _wtoi(argv[0]);
    const HWND to = id == 0 ? window : GetDlgItem(window, id);
    if (to == nullptr) {
        std::fwprintf(stderr, L"send-click: no control %d\n", id);
        return 1;
    }
    static NMHDR header{};
    header = NMHDR{GetDlgItem(window, 1001), 1001, static_cast<UINT>(NM_CLICK)};
    const auto message = static_cast<UINT>(Parameter(window, argv[1], nullptr));
    const auto wParam = static_cast<WPARAM>(Parameter(window, argv[2], nullptr));
    const auto lParam = static_cast<LPARAM>(Parameter(window, argv[3], &header));
    DWORD_PTR result = 0;
    const bool done = post ? PostMessageW(to, message, wParam, lParam) != 0
                           : SendMessageTimeoutW(to, message, wParam, lParam, SMTO_NORMAL, AnswerWithin, &result) != 0;
    if (done)
        return 0;
    const DWORD error = GetLastError();
    if (!post && error == ERROR_TIMEOUT) {
        std::fwprintf(stderr, L"send-click: no answer (error %lu)\n", error);
        return 1;
    }
    std::fwprintf(stderr, L"send-click: refused (error %lu)\n", error);
    return 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 7 && (std::wcscmp(argv[2], L"--send") == 0 || std::wcscmp(argv[2], L"--post") == 0)) {
        const HWND window = FindWindowW(nullptr, argv[1]);
        if (window == nullptr) {
            std::fwprintf(stderr, L"send-click: no window titled '%ls'\n", argv[1]);
            return 1;
        }
        return SendOrPost(window, std::wcscmp(argv[2], L"--post") == 0, argv + 3);
    }
    const bool close = argc == 3 && std::wcscmp(argv[2], L"--close") == 0;
    if (!close &&
        (argc != 4 || (std::wcscmp(argv[3], L"command") != 0 && std::wcscmp(argv[3], L"bm_click") != 0))) {
        std::fwprintf(stderr, L"usage: send-click TITLE CONTROL-ID command|bm_click\n"
                              L"       send-click TITLE --close\n"
                              L"       send-click TITLE --send|--post CONTROL-ID MESSAGE WPARAM LPARAM\n");
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    DWORD_PTR result = 0;
    if (close) {
        if (window == nullptr) {
            std::fwprintf(stderr, L"send-click: no window titled '%ls'\n", argv[1]);
            return 1;
        }
        return Sent(SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, AnswerWithin, &result));
    }
    const int id = _wtoi(argv[2]);
    const HWND button = window != nullptr ? GetDlgItem(window, id) : nullptr;
    if (button == nullptr) {
        std::fwprintf(stderr, L"send-click: no control %d in a window titled '%ls'\n", id, argv[1]);
        return 1;
    }
    const bool asCommand = std::wcscmp(argv[3], L"command") == 0;
    return Sent(asCommand ? SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                                reinterpret_cast<LPARAM>(button), SMTO_NORMAL, AnswerWithin, &result)
                          : SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, AnswerWithin, &result));
}
