// The global hot-key facility of window_system.h over RegisterHotKey: the
// owner window gets WM_HOTKEY and hands it on to the receiver control.
#include "hot_key_facility_win32.h"

#include <vector>

#include "window_system.h"

namespace {

struct Registration {
    HWND owner;
    int id;
    HWND receiver;
};

// Ids are ours to choose; applications may use 0x0000-0xBFFF.
int nextId = 1;
std::vector<Registration> registrations;

// The press ForwardHotKey is handing on, until its receiver takes it.
bool handingOn = false;
WPARAM handedOnId = 0;

HWND AsWindow(WindowHandle window) { return reinterpret_cast<HWND>(window); }

}  // namespace

std::int32_t RegisterGlobalHotKey(WindowHandle owner, WindowHandle receiver, std::int32_t modifiers,
                                  std::int32_t virtualKey) {
    const int id = nextId++;
    // A key another program holds fails here; its id then never arrives, and
    // every other key and button goes on working.
    if (RegisterHotKey(AsWindow(owner), id, static_cast<UINT>(modifiers), static_cast<UINT>(virtualKey)))
        registrations.push_back({AsWindow(owner), id, AsWindow(receiver)});
    return id;
}

void UnregisterGlobalHotKey(WindowHandle owner, std::int32_t id) {
    UnregisterHotKey(AsWindow(owner), id);
    std::erase_if(registrations, [&](const Registration& r) { return r.owner == AsWindow(owner) && r.id == id; });
}

// The receiver is called at once, on this thread, so it takes the press
// before any other message can reach it; a receiver that is gone leaves
// nothing to take afterwards.
void ForwardHotKey(HWND owner, WPARAM id, LPARAM extra) {
    for (const Registration& r : registrations)
        if (r.owner == owner && static_cast<WPARAM>(r.id) == id) {
            handingOn = true;
            handedOnId = id;
            SendMessageW(r.receiver, HotKeyNotifyMessage, id, extra);
            handingOn = false;
            return;
        }
}

bool TakeHandedOnHotKey(WPARAM id) {
    if (!handingOn || id != handedOnId)
        return false;
    handingOn = false;
    return true;
}
