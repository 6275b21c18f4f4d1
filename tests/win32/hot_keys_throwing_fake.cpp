// Fake hot keys whose installation throws: stands in for ui/hot_keys.cpp in
// main_window_create_test (tests/win32/CMakeLists.txt), so that MainWindow's
// created event fails the way a fault inside it would.
#include <stdexcept>

#include "hot_keys.h"
#include "hot_keys_throwing_fake.h"

std::int32_t HomeHotKeyId = 0;
std::int32_t EndHotKeyId = 0;

int FakeInstallHotKeysCalls = 0;

void InstallHotKeys() {
    ++FakeInstallHotKeysCalls;
    throw std::runtime_error("no hot keys today");
}

void RemoveHotKeys() {}

void DispatchHotKey(std::int32_t, std::int32_t) {}
