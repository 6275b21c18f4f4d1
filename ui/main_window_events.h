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
// the program, so nothing may click the game any more. Why and how a close
// stops the commands is told here, and only here.
//
// A close during a command comes while the command waits on one of its
// clicks, the one place where a command lets other programs' messages in
// (commands.h); the commands asked for meanwhile wait behind it. So:
// - the commands waiting are dropped (DropWaitingCommands), as the input
//   still queued is when a program ends;
// - a running EliminateAll stops once the pair it is clicking has both its
//   clicks: KeepSolving is cleared, EliminateAll reads it only between
//   pairs, and ClickPair always sends both clicks of a pair, so the game
//   never sees half a pair;
// - a running EliminateOne has only its one pair, and ends with it;
// and then the hot keys go (RemoveHotKeys).
void MainWindowAboutToBeDestroyed();
