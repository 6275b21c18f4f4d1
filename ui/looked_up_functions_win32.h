// The functions of user32 that MainWindow looks up by name as it runs
// (main_window_dpi_win32.cpp) instead of importing them: Windows 7 has none
// of them, and a missing import keeps a program from starting at all. A name
// misspelt finds nothing, and the window would fall back, without a word, to
// what Windows 7 has; so each name is spelt here only, and a Windows test
// (tests/win32/looked_up_functions_test.cpp) finds every one of them in the
// system's user32.
#pragma once

inline constexpr char GetDpiForWindowName[] = "GetDpiForWindow";                    // Windows 10 1607
inline constexpr char AdjustWindowRectExForDpiName[] = "AdjustWindowRectExForDpi";  // Windows 10 1607

// Every name above.
inline constexpr const char* LookedUpUser32Functions[] = {GetDpiForWindowName, AdjustWindowRectExForDpiName};
