// HexTextToInt on arbitrary text. Besides running clean under the sanitizers:
// - a text of 1 to 13 hexadecimal digits (52 bits, which the double arithmetic
//   inside holds exactly) gives the low 32 bits of its value;
// - a lower-case digit counts as its upper-case twin and any other character
//   as the digit 0;
// - digits worth 16^16 = 2^64 or more wrap away, whatever they are: a text
//   longer than 16 characters gives what it gives without its first
//   character, and when its last 16 begin with three zeros, the low 32 bits
//   of the value of its last 13 digits (computed exactly, apart from the
//   conversion under test).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hex_text.h"
#include "run_check.h"

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEFabcdef";

// The text with lower-case digits raised and every other character made '0'.
std::string Canonical(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'f')
            ch = static_cast<char>(ch - 'a' + 'A');
        else if (HexDigits.find(ch) == std::string_view::npos)
            ch = '0';
    }
    return out;
}

void Expect(std::string_view text, std::int32_t got, std::int32_t expected, const char* rule) {
    if (got != expected)
        fuzz::Fail(std::string(rule) + ": HexTextToInt gives " + std::to_string(got) + ", expected " +
                   std::to_string(expected) + ", for a text of " + std::to_string(text.size()) +
                   " characters: \"" + Canonical(text) + "\" in canonical form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int32_t value = HexTextToInt(text);

    const std::string canonical = Canonical(text);
    Expect(text, value, HexTextToInt(canonical), "lower-case and non-digits");

    if (!text.empty() && text.size() <= 13 && text.find_first_not_of(HexDigits) == std::string_view::npos) {
        const unsigned long long exact = std::stoull(canonical, nullptr, 16);
        Expect(text, value, static_cast<std::int32_t>(static_cast<std::uint32_t>(exact)), "value of the digits");
    }

    if (text.size() > 16) {
        Expect(text, value, HexTextToInt(text.substr(1)), "a first character worth 2^64 or more");
        const std::string last16 = canonical.substr(canonical.size() - 16);
        if (last16.starts_with("000")) {
            const unsigned long long exact = std::stoull(last16.substr(3), nullptr, 16);
            Expect(text, value, static_cast<std::int32_t>(static_cast<std::uint32_t>(exact)),
                   "value of the last 13 digits below three zeros");
        }
    }
    return 0;
}
