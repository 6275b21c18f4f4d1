// The window system as the user interface's own logic (start_program.cpp,
// hot_keys.cpp) sees it: the main window's life, its native handles, the
// global hot-key facility, and a routine run at program end. The window system
// delivers MainWindow's events to the routines of main_window_events.h, which
// say what each event runs.
//
// Implemented by ui/main_window_win32.cpp, ui/hot_key_facility_win32.cpp and
// ui/program_end_win32.cpp (the Windows program), and by
// tests/ui/window_system_fake.cpp (the Linux tests); each program links one set.
//
// Calling order: RunAtProgramEnd, CreateAndShowMainWindow (whose created event
// installs the hot keys), then, if it reports the window made, RunEventLoop
// until the window is gone. The handles are valid from the created event to
// the end of the about-to-be-destroyed event; nobody owns them but the window
// system.
#pragma once

#include <cstdint>

#include "desktop.h"  // WindowHandle

// Runs `routine` once when the program ends, after the main window is gone.
void RunAtProgramEnd(void (*routine)());

// Creates MainWindow with its five controls and shows it; true when it exists.
// Its created event (MainWindowCreated) runs once all controls exist, and a
// created event that throws fails the creation: no window is left. From then
// on a click on a button runs MainWindowButtonClicked, a notification of 标签1
// HotKeyLabelNotified, and closing the window MainWindowAboutToBeDestroyed
// (which stops the commands and removes the hot keys: main_window_events.h
// says why and how).
bool CreateAndShowMainWindow();

// Handles events one at a time on this thread; returns once MainWindow has
// been closed and destroyed. Without a window it would never return.
void RunEventLoop();

// The native handles of MainWindow and of its label 标签1; 0 when there is no
// main window.
WindowHandle MainWindowHandle();
WindowHandle HotKeyLabelHandle();

// Registers a system-wide hot key: from now on each press of `virtualKey` with
// `modifiers` raises the notification event of `receiver` with the returned id
// as its first parameter. The id is returned even when the key cannot be had;
// that id then simply never arrives.
std::int32_t RegisterGlobalHotKey(WindowHandle owner, WindowHandle receiver, std::int32_t modifiers,
                                  std::int32_t virtualKey);
void UnregisterGlobalHotKey(WindowHandle owner, std::int32_t id);
