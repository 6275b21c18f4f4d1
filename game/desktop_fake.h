// Controls of the fake desktop (game/desktop_fake.cpp), which stands in for
// game/desktop_win32.cpp in the Linux tests and in solve-board: top-level
// windows with titles and owners, process memory images, reads that can be
// made to fail, and a log of every call and message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop.h"

// One call the game-access code made of the operating system.
struct FakeCall {
    enum Kind { Find, ProcessId, Open, Read, Close, LeftButtonDown } kind;
    std::int64_t subject = 0;  // window, process id or process handle
    std::int32_t value = 0;    // address read, or lParam sent
};

// One message delivered to a window.
struct FakeMessage {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

inline constexpr std::uint32_t FakeLeftButtonDown = 0x0201;  // WM_LBUTTONDOWN

// Forgets every window, process, call and message.
void FakeDesktopReset();

// A top-level window with this title owned by process `processId`; returns its handle.
WindowHandle FakeAddWindow(std::u16string title, std::int32_t processId);
void FakeCloseWindow(WindowHandle window);

// Gives process `processId` readable memory: `bytes` starting at `address`.
void FakeAddProcess(std::int32_t processId, std::int32_t address, std::vector<std::uint8_t> bytes);
void FakeEndProcess(std::int32_t processId);
// While set, every open of any process fails, as when access is refused.
void FakeRefuseOpens(bool refuse);

// While a window handles message number `n` (1 is the first sent after the
// last reset or clearing of the logs), runs `action` once: what may happen on
// our thread while it waits on a click, such as another program's message to
// our window being handled. Whatever `action` throws, the send throws.
void FakeWhileHandlingMessage(std::size_t n, std::function<void()> action);

const std::vector<FakeCall>& FakeCalls();
const std::vector<FakeMessage>& FakeMessages();
void FakeClearLogs();
// Process handles opened and not yet closed.
std::int32_t FakeOpenHandleCount();
