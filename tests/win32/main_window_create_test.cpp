// MainWindow whose created event throws (the fake hot keys of
// hot_keys_throwing_fake.cpp fail to install): no window may be left without
// its hot keys, and start-up must learn that there is none.
#include <gtest/gtest.h>
#include <windows.h>

#include "hot_keys_throwing_fake.h"
#include "window_system.h"

namespace {

TEST(MainWindowCreate, ACreatedEventThatThrowsFailsTheCreation) {
    const bool made = CreateAndShowMainWindow();
    EXPECT_EQ(FakeInstallHotKeysCalls, 1) << "the created event must have run, and thrown";
    EXPECT_FALSE(made);
    EXPECT_EQ(MainWindowHandle(), 0);
    EXPECT_EQ(FindWindowW(nullptr, L"Quillo连连看辅助1.0"), nullptr) << "a window was left without its hot keys";
}

}  // namespace
