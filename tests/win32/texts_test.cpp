// The program holds its texts as UTF-16; they must be exactly the GBK (code
// page 936) texts the game and the users know, decoded. The GBK bytes below
// were made with `iconv -f UTF-8 -t GBK`.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "game_access.h"
#include "main_window_layout.h"
#include "practice_window.h"

namespace {

constexpr bool SameText(const wchar_t* wide, std::u16string_view text) {
    std::size_t i = 0;
    for (; wide[i] != L'\0'; ++i) {
        if (i == text.size() || static_cast<char16_t>(wide[i]) != text[i])
            return false;
    }
    return i == text.size();
}

// The Wine tests find the game's window and QuilloLLK's by the titles of
// tools/practice-game/windows.conf, and the practice game takes the first:
// they must be the program's own.
static_assert(SameText(PracticeGameTitle, GameWindowTitle), "windows.conf's GAME_TITLE is not GameWindowTitle");
static_assert(std::u16string_view(TestedProgramTitle) == MainWindowTitle,
              "windows.conf's PROGRAM_TITLE is not MainWindowTitle");

std::string Bytes(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

std::u16string FromGbk(const std::string& gbk) {
    const int length = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), wide.data(), length);
    return std::u16string(wide.begin(), wide.end());
}

struct TextCase {
    const char* what;
    std::u16string_view held;
    std::string_view gbkHex;
};

const TextCase Texts[] = {
    {"game window title", GameWindowTitle, "5151d3cecfb7202d20c1acc1acbfb4bdc7c9abb0e6"},
    {"MainWindow title", MainWindowTitle, "5175696c6c6fc1acc1acbfb4b8a8d6fa312e30"},
    {"超级链接框1", MainWindowControls[0].text, "b5e3bbf7bdf8c8eb5175696c6c6f277320426c6f67"},
    {"标签3", MainWindowControls[1].text,
     "cbb5c3f7a3bab4f2bfaab8a8d6faa3acd3cecfb7bfaacabcbaf3a3ac0d0ab0b4456e64bcfcc3ebc9b1a3ac486f6d65d2bbb8f6d2bbb8f6cffba1a3"},
    {"按钮1", MainWindowControls[2].text, "cffbd2bbb8f60d0a28486f6d65bcfc29"},
    {"按钮2", MainWindowControls[3].text, "c8abcffb0d0a28456e64bcfc29"},
};

TEST(Texts, EachUtf16TextIsItsGbkTextDecodedWithCodePage936) {
    for (const TextCase& c : Texts) {
        const std::u16string decoded = FromGbk(Bytes(c.gbkHex));
        EXPECT_FALSE(decoded.empty()) << c.what << ": code page 936 is missing";
        EXPECT_EQ(decoded, std::u16string(c.held)) << c.what;
    }
}

}  // namespace
