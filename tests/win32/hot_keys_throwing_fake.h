// Controls of the fake hot keys of tests/win32/hot_keys_throwing_fake.cpp.
#pragma once

// How many times MainWindow's created event ran InstallHotKeys (which threw).
extern int FakeInstallHotKeysCalls;
