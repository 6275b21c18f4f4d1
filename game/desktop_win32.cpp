// The calls of desktop.h on Windows, over user32 and kernel32. Linked by the
// Windows program (QuilloLLK.exe) and by its Wine tests.
//
// Wide-character calls only: the game's title is held as UTF-16, so it is
// found whatever the ANSI code page of the machine.
#include <windows.h>

#include <string>

#include "desktop.h"

namespace {

HWND AsWindow(WindowHandle window) { return reinterpret_cast<HWND>(window); }

HANDLE AsProcess(ProcessHandle process) { return reinterpret_cast<HANDLE>(process); }

}  // namespace

WindowHandle FindTopLevelWindow(std::u16string_view title) {
    // FindWindowW compares the whole title, letter case ignored; it needs a
    // terminated string.
    const std::u16string terminated(title);
    const HWND found = FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(terminated.c_str()));
    return reinterpret_cast<WindowHandle>(found);
}

std::int32_t WindowProcessId(WindowHandle window) {
    DWORD processId = 0;  // stays 0 when there is no such window
    GetWindowThreadProcessId(AsWindow(window), &processId);
    return static_cast<std::int32_t>(processId);
}

ProcessHandle OpenProcessForReading(std::int32_t processId) {
    const HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, static_cast<DWORD>(processId));
    return reinterpret_cast<ProcessHandle>(process);
}

void ReadProcessByte(ProcessHandle process, std::int32_t address, std::uint8_t& byte) {
    // Addresses of the game are 32-bit; widen without sign so that the read
    // lands at the same place from a 64-bit program.
    const auto where = reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
    std::uint8_t value = 0;
    if (process != 0 && ReadProcessMemory(AsProcess(process), where, &value, 1, nullptr))
        byte = value;
}

void CloseProcess(ProcessHandle process) {
    if (process != 0)
        CloseHandle(AsProcess(process));
}

void SendLeftButtonDown(WindowHandle window, std::int32_t lParam) {
    SendMessageW(AsWindow(window), WM_LBUTTONDOWN, 0, static_cast<LPARAM>(lParam));
}
