// Fake desktop: stands in for game/desktop_win32.cpp in the Linux tests and in
// solve-board. Linked by tests/CMakeLists.txt and tools/CMakeLists.txt.
#include "desktop_fake.h"

#include <algorithm>
#include <set>

namespace {

// Keeps windows, process images and open handles in file-level containers, which the test controls
// fill and the desktop.h calls look up. Each of those calls enters the call log before it checks
// anything, so failed attempts show there too, while the message log gets a click only if its
// window still exists. A handle leads to a process id and from there to an image, so once a
// process has ended, reads through its handle leave the byte unchanged while the handle still
// counts as open until closed. State carries over between tests unless FakeDesktopReset runs.
struct FakeWindow {
    WindowHandle handle;
    std::u16string title;
    std::int32_t processId;
};

struct FakeProcess {
    std::int32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

std::vector<FakeWindow> windows;
std::map<std::int32_t, FakeProcess> processes;
std::map<ProcessHandle, std::int32_t> openHandles;  // handle -> process id
std::vector<FakeCall> calls;
std::vector<FakeMessage> messages;
// Both handle counters carry on across FakeDesktopReset, so a handle kept from before a reset
// matches nothing made after it.
WindowHandle nextWindow = 0x10010;
ProcessHandle nextHandle = 0x100;
bool refuseOpens = false;
std::size_t actionAtMessage = 0;
std::function<void()> actionWhileHandling;

// Window titles compare without regard to letter case.
char16_t Fold(char16_t ch) { return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch; }

bool SameTitle(std::u16string_view a, std::u16string_view b) {
    // The four-iterator form also compares lengths, so a title that only begins with the wanted
    // text does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

bool WindowExists(WindowHandle window) {
    return std::any_of(windows.begin(), windows.end(),
                       [window](const FakeWindow& w) { return w.handle == window; });
}

}  // namespace

// ---- the calls of desktop.h

WindowHandle FindTopLevelWindow(std::u16string_view title) {
    calls.push_back({FakeCall::Find, 0, 0});
    for (const FakeWindow& w : windows)
        if (SameTitle(w.title, title))
            return w.handle;
    return 0;
}

std::int32_t WindowProcessId(WindowHandle window) {
    calls.push_back({FakeCall::ProcessId, window, 0});
    for (const FakeWindow& w : windows)
        if (w.handle == window)
            return w.processId;
    return 0;
}

ProcessHandle OpenProcessForReading(std::int32_t processId) {
    calls.push_back({FakeCall::Open, processId, 0});
    if (refuseOpens || processes.count(processId) == 0)
        return 0;
    const ProcessHandle handle = nextHandle++;
    openHandles[handle] = processId;
    return handle;
}

void ReadProcessByte(ProcessHandle process, std::int32_t address, std::uint8_t& byte) {
    calls.push_back({FakeCall::Read, process, address});
    const auto open = openHandles.find(process);
    if (open == openHandles.end())
        return;
    const auto found = processes.find(open->second);
    if (found == processes.end())
        return;
    const FakeProcess& image = found->second;
    // Widened to 64 bits so the subtraction cannot overflow. For 209 bytes at 1000, address 1208
    // gives offset 208 and is read, while 1209 leaves byte as it was.
    const std::int64_t offset = std::int64_t{address} - image.address;
    if (offset >= 0 && offset < static_cast<std::int64_t>(image.bytes.size()))
        byte = image.bytes[static_cast<std::size_t>(offset)];
}

void CloseProcess(ProcessHandle process) {
    calls.push_back({FakeCall::Close, process, 0});
    openHandles.erase(process);
}

void SendLeftButtonDown(WindowHandle window, std::int32_t lParam) {
    calls.push_back({FakeCall::LeftButtonDown, window, lParam});
    if (!WindowExists(window))
        return;
    messages.push_back({window, FakeLeftButtonDown, 0, lParam});
    if (messages.size() == actionAtMessage && actionWhileHandling) {
        // Taken out before it runs, so the action may send clicks or set a new action without
        // rerunning itself or being destroyed mid-call. A moved-from std::function has an
        // unspecified state, hence the explicit null.
        const std::function<void()> action = std::move(actionWhileHandling);
        actionWhileHandling = nullptr;
        action();
    }
}

// ---- test controls

void FakeDesktopReset() {
    windows.clear();
    processes.clear();
    openHandles.clear();
    FakeClearLogs();
    refuseOpens = false;
    actionWhileHandling = nullptr;
}

WindowHandle FakeAddWindow(std::u16string title, std::int32_t processId) {
    const WindowHandle handle = nextWindow;
    nextWindow += 0x10;
    windows.push_back({handle, std::move(title), processId});
    return handle;
}

void FakeCloseWindow(WindowHandle window) {
    std::erase_if(windows, [window](const FakeWindow& w) { return w.handle == window; });
}

void FakeAddProcess(std::int32_t processId, std::int32_t address, std::vector<std::uint8_t> bytes) {
    processes[processId] = {address, std::move(bytes)};
}

void FakeEndProcess(std::int32_t processId) { processes.erase(processId); }

void FakeRefuseOpens(bool refuse) { refuseOpens = refuse; }

// One action is held at a time, and a new one replaces it. The count must be hit exactly: if n
// messages are already logged, nothing runs until the logs are cleared, and 0 never matches.
void FakeWhileHandlingMessage(std::size_t n, std::function<void()> action) {
    actionAtMessage = n;
    actionWhileHandling = std::move(action);
}

const std::vector<FakeCall>& FakeCalls() { return calls; }

const std::vector<FakeMessage>& FakeMessages() { return messages; }

void FakeClearLogs() {
    calls.clear();
    messages.clear();
}

std::int32_t FakeOpenHandleCount() { return static_cast<std::int32_t>(openHandles.size()); }
