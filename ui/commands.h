// The one way in for the two commands, whichever route asked for them: a
// button, a hot key, or a message another program sent to our window.
//
// A command waits on every click it sends to the game, and while it waits
// this thread still handles the messages that other threads and processes
// *send* to our windows (an automation tool's WM_COMMAND or BM_CLICK, say).
// Such a message must not start a second command inside the first: that one
// is held here and run once the first has returned.
#pragma once

// Runs `command` to its end. If a command is running already, `command` waits
// instead and runs after it, and after every command asked for before it, in
// the order asked: none is nested. A command that throws ends there; those
// waiting still run. When the memory to hold `command` cannot be had,
// std::bad_alloc comes out and `command` does not run; the commands asked for
// later run as usual.
//
// Only what can still change the game waits: nothing is added once an
// EliminateAll waits, and no EliminateOne once as many wait as the board holds
// pairs. So a hung game cannot make the list grow without end. That bound
// assumes the board changes only through our own clicks while commands wait:
// were the game to deal a new round during a hold, the commands dropped could
// have found pairs on it.
void RunCommand(void (*command)());

// Drops the commands waiting; the running one is not touched here. For the
// about-to-be-destroyed event of MainWindow, which says why and how a close
// stops the commands (main_window_events.h).
void DropWaitingCommands();
