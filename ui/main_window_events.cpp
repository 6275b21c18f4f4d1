// What the events of MainWindow run: the window system's part ends at
// delivering them, so the same code runs on Windows and in the Linux tests.
#include "main_window_events.h"

#include "commands.h"
#include "hot_keys.h"
#include "main_window_layout.h"
#include "pair_search.h"

void MainWindowCreated() { InstallHotKeys(); }

// A click that comes while a command runs (another program can send one
// during a click's wait) is held by RunCommand and runs after it.
void MainWindowButtonClicked(std::int32_t controlId) {
    if (controlId == OneButtonId)
        RunCommand(EliminateOne);
    if (controlId == AllButtonId)
        RunCommand(EliminateAll);
}

void HotKeyLabelNotified(std::int32_t hotKeyId, std::int32_t extra) { DispatchHotKey(hotKeyId, extra); }

// Why a close stops the commands: main_window_events.h. None of the three
// steps can fail or let a message in, so nothing comes between them, and
// their order changes nothing.
void MainWindowAboutToBeDestroyed() {
    DropWaitingCommands();
    KeepSolving = 0;
    RemoveHotKeys();
}
