// A small top-level window of the tests' own, whose messages go to the given
// window procedure.
#pragma once

#include <windows.h>

// The class is registered on first use; registering it again fails harmlessly.
inline HWND MakeTestWindow(WNDPROC procedure, const wchar_t* className, const wchar_t* title, int left) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, left, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}
