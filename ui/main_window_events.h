// The events of MainWindow and of its label 标签1, and what each one runs.
// The window system only delivers them: ui/main_window_win32.cpp from its
// window procedures on Windows, tests/ui/window_system_fake.cpp in the Linux
// tests. Each runs on the user-interface thread, while MainWindow exists.
#pragma once

#include <cstdint>

// Created: the window and all five controls exist. Registers the hot keys,
// which name both the window and 标签1.
void MainWindowCreated();

// A click on the control `controlId` of MainWindow: 按钮1 runs EliminateOne,
// 按钮2 EliminateAll, each through RunCommand and to its end inside the click.
// Any other control runs nothing.
void MainWindowButtonClicked(std::int32_t controlId);

// The notification event of 标签1: a hot key was pressed. Runs DispatchHotKey.
void HotKeyLabelNotified(std::int32_t hotKeyId, std::int32_t extra);

// About to be destroyed, while the window still exists: the user has closed
// the program, so nothing may click the game any more. The commands waiting
// are dropped, a running EliminateAll stops once the pair it is clicking has
// both its clicks (KeepSolving is cleared), and then the hot keys go.
void MainWindowAboutToBeDestroyed();
