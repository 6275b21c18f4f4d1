// Fake window system: stands in for ui/main_window_win32.cpp,
// ui/hot_key_facility_win32.cpp and ui/program_end_win32.cpp in the Linux tests
// of the user interface. Linked by tests/ui/CMakeLists.txt.
#include "window_system_fake.h"

#include <stdexcept>

#include "main_window_events.h"
#include "window_system.h"

namespace {

std::vector<std::string> calls;
std::vector<std::int32_t> scriptedIds;
std::int32_t nextId = 100;
std::vector<std::function<void()>> userEvents;
std::vector<void (*)()> endRoutines;
bool windowExists = false;
bool windowCannotBeMade = false;
// Registrations still to come before the one that throws.
std::size_t registrationsBeforeThrow = 0;
bool registrationThrows = false;
// What PostQuitMessage is to the Win32 event loop: only destroying the window
// asks for it, and only it ends the loop.
bool quitAsked = false;

// The window is destroyed: the loop is told to end, and the
// about-to-be-destroyed event runs while the window still exists.
void DestroyMainWindow() {
    quitAsked = true;
    MainWindowAboutToBeDestroyed();
    windowExists = false;
}

std::string Text(std::int64_t value) { return std::to_string(value); }

}  // namespace

// ---- the calls of window_system.h

void RunAtProgramEnd(void (*routine)()) {
    calls.push_back("RunAtProgramEnd");
    endRoutines.push_back(routine);
}

// A created event that throws fails the creation, as the Win32 window
// procedure makes it fail (WM_CREATE answers -1, and CreateWindowExW destroys
// the window again): no window is left, and nothing comes out. Wine sends no
// WM_DESTROY then, so the about-to-be-destroyed event does not run; the keys
// the created event got go with the window.
bool CreateAndShowMainWindow() {
    calls.push_back("CreateAndShowMainWindow");
    if (windowCannotBeMade)
        return false;
    windowExists = true;
    try {
        MainWindowCreated();  // once every control exists
    } catch (...) {
        windowExists = false;
        return false;
    }
    return true;
}

// Like the Win32 loop, it handles whatever comes until it is told to end, with
// or without a window. Entered with none, nothing would ever tell it: the real
// loop would wait forever, and this one says so.
void RunEventLoop() {
    calls.push_back("RunEventLoop");
    for (const auto& event : userEvents) {
        if (quitAsked)
            break;
        event();
    }
    // The user closes the window, unless an event did.
    if (windowExists)
        DestroyMainWindow();
    calls.push_back(quitAsked ? "EventLoopReturns" : "EventLoopWaitsForever");
}

WindowHandle MainWindowHandle() {
    calls.push_back("MainWindowHandle");
    return windowExists ? FakeMainWindow : 0;
}

WindowHandle HotKeyLabelHandle() {
    calls.push_back("HotKeyLabelHandle");
    return windowExists ? FakeHotKeyLabel : 0;
}

std::int32_t RegisterGlobalHotKey(WindowHandle owner, WindowHandle receiver, std::int32_t modifiers,
                                  std::int32_t virtualKey) {
    calls.push_back("Register(" + Text(owner) + ", " + Text(receiver) + ", " + Text(modifiers) + ", " +
                    Text(virtualKey) + ")");
    if (registrationThrows && registrationsBeforeThrow-- == 0) {
        registrationThrows = false;
        throw std::runtime_error("the hot-key facility failed");
    }
    if (scriptedIds.empty())
        return nextId++;
    const std::int32_t id = scriptedIds.front();
    scriptedIds.erase(scriptedIds.begin());
    return id;
}

void UnregisterGlobalHotKey(WindowHandle owner, std::int32_t id) {
    calls.push_back("Unregister(" + Text(owner) + ", " + Text(id) + ")");
}

// ---- test controls

const std::vector<std::string>& FakeWindowCalls() { return calls; }

void FakeWindowSystemReset() {
    calls.clear();
    scriptedIds.clear();
    nextId = 100;
    userEvents.clear();
    endRoutines.clear();
    windowExists = false;
    windowCannotBeMade = false;
    registrationThrows = false;
    quitAsked = false;
}

void FakeHotKeyIds(std::vector<std::int32_t> ids) { scriptedIds = std::move(ids); }

void FakeUserEvents(std::vector<std::function<void()>> events) { userEvents = std::move(events); }

void FakeMainWindowCannotBeMade() { windowCannotBeMade = true; }

void FakeRegistrationThrows(std::size_t after) {
    registrationThrows = true;
    registrationsBeforeThrow = after;
}

void FakeClickControl(std::int32_t controlId) {
    if (windowExists)
        MainWindowButtonClicked(controlId);
}

void FakeNotifyHotKeyLabel(std::int32_t hotKeyId) {
    if (windowExists)
        HotKeyLabelNotified(hotKeyId, 0);
}

void FakeCloseMainWindow() {
    calls.push_back("CloseMainWindow");
    DestroyMainWindow();
}

void FakeProgramEnd() {
    calls.push_back("ProgramEnd");
    for (auto routine = endRoutines.rbegin(); routine != endRoutines.rend(); ++routine)
        (*routine)();
    endRoutines.clear();
}
