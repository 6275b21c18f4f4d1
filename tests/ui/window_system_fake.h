// Controls of the fake window system (tests/ui/window_system_fake.cpp), which
// stands in for ui/*_win32.cpp in the Linux tests of the user interface: a
// main window that exists between its creation and its closing (at the latest
// when the user events are over), or cannot be made, and whose events run the
// routines of ui/main_window_events.h as the Win32 window procedure does;
// hot-key registrations that return ids chosen by the test, and a log of every
// call the user interface made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop.h"

inline constexpr WindowHandle FakeMainWindow = 0x2000;
inline constexpr WindowHandle FakeHotKeyLabel = 0x2010;

// One call into the window system, written as "Name(arg, arg)".
const std::vector<std::string>& FakeWindowCalls();

// Forgets the log, the window, scripted ids and events and the end routines.
void FakeWindowSystemReset();
// Ids that the next registrations return, in order; afterwards 100, 101, ...
void FakeHotKeyIds(std::vector<std::int32_t> ids);
// Run by RunEventLoop, one after the other, until the loop is told to end
// (the main window destroyed); then the user closes the window if it is still
// there. A loop that nothing tells to end logs "EventLoopWaitsForever".
void FakeUserEvents(std::vector<std::function<void()>> events);
// The next CreateAndShowMainWindow fails: no window, no created event.
void FakeMainWindowCannotBeMade();
// The hot-key registration that comes after `after` more have returned throws
// (as a fault inside the facility would), and returns no id.
void FakeRegistrationThrows(std::size_t after);
// The user clicks the control `controlId` of the main window (see
// main_window_layout.h): its button-clicked event runs, if the window exists.
void FakeClickControl(std::int32_t controlId);
// The hot-key facility notifies 标签1 of a press of the key with this id.
void FakeNotifyHotKeyLabel(std::int32_t hotKeyId);
// The user closes the main window now (from inside an event, say while a
// command waits on the game): its about-to-be-destroyed event runs, and the
// window is gone.
void FakeCloseMainWindow();
// The program ends: runs the routines given to RunAtProgramEnd, last first.
void FakeProgramEnd();
