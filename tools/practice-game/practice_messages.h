// Messages the practice game's window takes from outside, for tests and
// benchmarks that drive it. Both may be sent (SendMessage returns once they
// are done) or posted.
#pragma once

#include <windows.h>

// PracticeGameTitle: made from windows.conf.
#include "practice_window.h"

// Puts the starting board back and drops the selection. Returns 1.
inline constexpr UINT PracticeResetMessage = WM_APP + 1;
// Sleeps wParam milliseconds inside the window procedure, as a hung game
// would. Returns 1.
inline constexpr UINT PracticeStallMessage = WM_APP + 2;
// Hangs inside the window procedure until the file the game was started with
// (--hold-file) exists. Returns 1.
inline constexpr UINT PracticeHoldMessage = WM_APP + 3;
