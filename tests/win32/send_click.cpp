// Clicks a button of another program's window the way an automation or
// accessibility tool does, by a message sent from this process: the parent's
// WM_COMMAND with BN_CLICKED, or BM_CLICK to the button itself. Or closes that
// window as such a tool or a task manager does, with a sent WM_CLOSE.
// SendMessage returns once the message has been handled, so this returns only
// then. For the fault tests of QuilloLLK.exe.
//
//   send-click TITLE CONTROL-ID command|bm_click
//   send-click TITLE --close
#include <windows.h>

#include <cstdio>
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool close = argc == 3 && std::wcscmp(argv[2], L"--close") == 0;
    if (!close &&
        (argc != 4 || (std::wcscmp(argv[3], L"command") != 0 && std::wcscmp(argv[3], L"bm_click") != 0))) {
        std::fwprintf(stderr, L"usage: send-click TITLE CONTROL-ID command|bm_click\n"
                              L"       send-click TITLE --close\n");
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
