// The two global hot keys: registered while MainWindow exists, dispatched to
// the two commands.
#include "hot_keys.h"

#include "commands.h"
#include "pair_search.h"
#include "window_system.h"

std::int32_t HomeHotKeyId = 0;
std::int32_t EndHotKeyId = 0;

namespace {

// The handles are asked for afresh before each registration, the window's first.
std::int32_t RegisterWithMainWindow(std::int32_t virtualKey) {
    const WindowHandle owner = MainWindowHandle();
    const WindowHandle receiver = HotKeyLabelHandle();
    return RegisterGlobalHotKey(owner, receiver, NoModifiers, virtualKey);
}

}  // namespace

// Home first, in both.
void InstallHotKeys() {
    HomeHotKeyId = RegisterWithMainWindow(HomeVirtualKey);
    EndHotKeyId = RegisterWithMainWindow(EndVirtualKey);
}

void RemoveHotKeys() {
    UnregisterGlobalHotKey(MainWindowHandle(), HomeHotKeyId);
    UnregisterGlobalHotKey(MainWindowHandle(), EndHotKeyId);
}

void DispatchHotKey(std::int32_t hotKeyId, std::int32_t /*extra*/) {
    // Two separate tests: should both ids be equal, both commands run.
    if (hotKeyId == HomeHotKeyId)
        RunCommand(EliminateOne);
    if (hotKeyId == EndHotKeyId)
        RunCommand(EliminateAll);
}
