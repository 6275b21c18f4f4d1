// The functions of user32 that MainWindow looks up by name as it runs
// (ui/looked_up_functions_win32.h): each is found, by the name the program
// asks for, in the system's user32, as on Windows 10 and later. A misspelt
// name would find nothing there, and the window would go on as on Windows
// 7, laid out at the system's DPI, where under Wine 8 it even looks the same.
#include <gtest/gtest.h>
#include <windows.h>

#include "looked_up_functions_win32.h"

namespace {

TEST(LookedUpFunctions, EachIsInTheSystemsUser32) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    ASSERT_NE(user32, nullptr);
    for (const char* name : LookedUpUser32Functions)
        EXPECT_NE(GetProcAddress(user32, name), nullptr) << name << " is not in the system's user32";
}

}  // namespace
