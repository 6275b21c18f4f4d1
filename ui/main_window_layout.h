// What MainWindow looks like: its title, place and size, and its five
// controls with their client positions and texts. Data only; the window
// system builds the window from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "blog_address.h"

inline constexpr std::u16string_view MainWindowTitle = u"Quillo连连看辅助1.0";
// Outer size, title bar and border included, and screen position.
inline constexpr std::int32_t MainWindowLeft = 50;
inline constexpr std::int32_t MainWindowTop = 50;
inline constexpr std::int32_t MainWindowWidth = 232;
inline constexpr std::int32_t MainWindowHeight = 120;

// Where a click on the hyperlink leads: the maker's blog.
inline constexpr std::u16string_view MakerBlogAddress = ConfiguredBlogAddress;

enum class ControlKind { PushButton, Label, Hyperlink };

// The ids the window system gives the controls (see resource.h).
enum ControlId : std::int32_t {
    HyperlinkId = 1001,  // 超级链接框1
    NoteLabelId = 1002,  // 标签3
    OneButtonId = 1003,  // 按钮1
    AllButtonId = 1004,  // 按钮2
    HotKeyLabelId = 1005,  // 标签1
};

struct ControlLayout {
    ControlId id;
    ControlKind kind;
    std::int32_t left, top, width, height;  // client coordinates of MainWindow
    std::u16string_view text;               // two lines are split by "\r\n"
};

// In creation order. 标签1 sits at left 560, far beyond the window's right
// edge: it is there only to receive the hot keys' notifications.
inline constexpr ControlLayout MainWindowControls[] = {
    {HyperlinkId, ControlKind::Hyperlink, 0, 72, 224, 16, u"点击进入Quillo's Blog"},
    {NoteLabelId, ControlKind::Label, 8, 48, 224, 24, u"说明：打开辅助，游戏开始后，\r\n按End键秒杀，Home一个一个消。"},
    {OneButtonId, ControlKind::PushButton, 8, 8, 82, 39, u"消一个\r\n(Home键)"},
    {AllButtonId, ControlKind::PushButton, 136, 8, 82, 39, u"全消\r\n(End键)"},
    {HotKeyLabelId, ControlKind::Label, 560, 40, 96, 24, u""},
};
