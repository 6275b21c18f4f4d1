// MainWindow laid out for the scale of the display it is shown on. The pixels
// of main_window_layout.h are pixels at 96 DPI (a scale of 100%); at another
// DPI each counts DPI/96 of the display's own.
#pragma once

#include <windows.h>

// The DPI the window is shown at: its monitor's where Windows can say (10
// and later), else the system's.
UINT MainWindowDpi(HWND window);

// Gives the controls of `window` their boxes and font for `dpi`, and the
// window its outer size: the layout's size, scaled, made larger where the
// frame at that DPI would leave the controls too small a client area. Keeps
// the window's top-left corner.
void LayOutMainWindow(HWND window, UINT dpi);

// WM_DPICHANGED: the window moved to a display of another scale (or the scale
// changed); laid out again for the new DPI in `suggested`, the rectangle
// Windows suggests. Null when the message carries no rectangle to be read:
// the window is then laid out for the DPI it has, in place.
LRESULT OnDpiChanged(HWND window, WPARAM wParam, const RECT* suggested);
