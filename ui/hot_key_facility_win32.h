// The Windows hot-key facility's side of MainWindow's window procedure: how a
// WM_HOTKEY of the owner becomes the notification event of its receiver.
#pragma once

#include <windows.h>

// The message a receiver gets for each press of its hot key: wParam is the id,
// lParam the WM_HOTKEY's own lParam (modifiers and key), passed on unread.
inline constexpr UINT HotKeyNotifyMessage = WM_APP + 1;

// Hands a WM_HOTKEY that reached `owner` to the receiver registered with its
// id; an id not registered for `owner` goes nowhere.
void ForwardHotKey(HWND owner, WPARAM id, LPARAM extra);

// For the receiver, on each HotKeyNotifyMessage: true once, for the press
// ForwardHotKey is handing on with this id; false for the same message sent
// or posted by anyone else.
bool TakeHandedOnHotKey(WPARAM id);
