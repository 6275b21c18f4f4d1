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

// A close during a command comes while it waits on one of its clicks, the one
// place where a command lets other programs' messages in. ClickPair always
// sends both of a pair's clicks, so the game never sees half a pair;
// EliminateAll reads KeepSolving only between pairs. The commands are stopped
// before the keys are unregistered, so that a fault there cannot leave them
// going.
void MainWindowAboutToBeDestroyed() {
    DropWaitingCommands();
    KeepSolving = 0;
    RemoveHotKeys();
}
