// The operating-system calls that game access is built on: finding the game's
// window and process, reading the game's memory one byte at a time, and
// sending the game window a left-button-down.
//
// Implemented by game/desktop_win32.cpp (the Windows program, over user32 and
// kernel32) and by game/desktop_fake.cpp (the Linux tests and solve-board);
// each program links exactly one of them.
//
// Calling order: FindTopLevelWindow, then WindowProcessId of what it found.
// For every byte: OpenProcessForReading, ReadProcessByte, CloseProcess; the
// caller owns the handle between the open and the close and must close it
// even when the open failed (closing 0 does nothing).
#pragma once

#include <cstdint>
#include <string_view>

using WindowHandle = std::intptr_t;   // a native window handle; 0: none
using ProcessHandle = std::intptr_t;  // a native process handle; 0: not opened

// The top-level window whose whole title equals `title`, letter case ignored
// (as Windows compares window titles); 0 when there is none.
WindowHandle FindTopLevelWindow(std::u16string_view title);

// The id of the process that owns `window`; 0 when there is no such window.
std::int32_t WindowProcessId(WindowHandle window);

// Opens a process with the right to read its memory and no other; 0 on failure.
ProcessHandle OpenProcessForReading(std::int32_t processId);

// Copies the byte at `address` in the opened process into `byte`; leaves
// `byte` unchanged when it cannot be read.
void ReadProcessByte(ProcessHandle process, std::int32_t address, std::uint8_t& byte);

void CloseProcess(ProcessHandle process);

// Delivers WM_LBUTTONDOWN (wParam 0, the given lParam) to `window` and returns
// once the window has handled it. Does nothing when the window is gone.
void SendLeftButtonDown(WindowHandle window, std::int32_t lParam);
