// The hook of refuse-window.exe: a WH_CBT hook that refuses to let a
// top-level window of one class be made, as the system does when it runs out
// of window handles or desktop heap; CreateWindowExW then fails. It lives in a
// DLL of its own so that the system can load it into the process it watches.
//
// The class comes from that process's environment (REFUSE_WINDOW_CLASS,
// inherited from refuse-window); each refusal appends a line to the file that
// REFUSE_WINDOW_NOTE names, so that refuse-window can tell that the window
// was refused rather than never asked for.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

HINSTANCE hookModule = nullptr;

void NoteRefusal(const wchar_t* className) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"REFUSE_WINDOW_NOTE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const HANDLE note = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (note == INVALID_HANDLE_VALUE)
        return;
    char line[300];
    const int size = std::snprintf(line, sizeof line, "refused %ls in process %lu\n", className, GetCurrentProcessId());
    DWORD written = 0;
    if (size > 0)
        WriteFile(note, line, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(note);
}

LRESULT CALLBACK RefuseWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW& made = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        wchar_t refused[256];
        const DWORD length = GetEnvironmentVariableW(L"REFUSE_WINDOW_CLASS", refused, 256);
        // A class given as an atom has no name to compare.
        if (made.hwndParent == nullptr && length > 0 && length < 256 && !IS_INTRESOURCE(made.lpszClass) &&
            std::wcscmp(made.lpszClass, refused) == 0) {
            NoteRefusal(refused);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Hooks the window creations of THREAD (0: of every thread of the desktop).
extern "C" __declspec(dllexport) HHOOK RefuseWindowsOf(DWORD thread) {
    return SetWindowsHookExW(WH_CBT, RefuseWindow, hookModule, thread);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        hookModule = module;
    return TRUE;
}
