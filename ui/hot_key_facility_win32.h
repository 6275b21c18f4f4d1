// The Windows hot-key facility's side of MainWindow's window procedure: how a
// WM_HOTKEY of the owner becomes the notification event of its receiver.
#pragma once

#include <windows.h>

// The message a receiver gets for each press of its hot key: wParam is the id,
// lParam the WM_HOTKEY's own lParam (modifiers and key), passed on unread.
inline constexpr UINT HotKeyNotifyMessage = WM_APP + 1;

// Hands a WM_HOTKEY that reached `owner` to the receiver registered with its id.
void ForwardHotKey(HWND owner, WPARAM id, LPARAM extra);
