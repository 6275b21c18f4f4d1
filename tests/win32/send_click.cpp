// Clicks a button of another program's window the way an automation or
// accessibility tool does, by a message sent from this process: the parent's
// WM_COMMAND with BN_CLICKED, or BM_CLICK to the button itself. SendMessage
// returns once the message has been handled, so this returns only then. For
// the fault tests of QuilloLLK.exe.
//
//   send-click TITLE CONTROL-ID command|bm_click
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 || (std::wcscmp(argv[3], L"command") != 0 && std::wcscmp(argv[3], L"bm_click") != 0)) {
        std::fwprintf(stderr, L"usage: send-click TITLE CONTROL-ID command|bm_click\n");
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    const int id = _wtoi(argv[2]);
    const HWND button = window != nullptr ? GetDlgItem(window, id) : nullptr;
    if (button == nullptr) {
        std::fwprintf(stderr, L"send-click: no control %d in a window titled '%ls'\n", id, argv[1]);
        return 1;
    }
    const bool asCommand = std::wcscmp(argv[3], L"command") == 0;
    DWORD_PTR result = 0;
    // Generous: the program answers at once unless it is stuck.
    const LRESULT sent =
        asCommand ? SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button),
                                        SMTO_NORMAL, 60000, &result)
                  : SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &result);
    if (sent == 0) {
        std::fwprintf(stderr, L"send-click: no answer (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
