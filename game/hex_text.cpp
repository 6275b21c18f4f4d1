// Hexadecimal text to integer.
#include "hex_text.h"

#include <cmath>

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

std::int32_t DigitValue(char ch) {
    if (ch >= 'a' && ch <= 'f')
        ch = static_cast<char>(ch - 'a' + 'A');
    const std::size_t position = HexDigits.find(ch);
    return position == std::string_view::npos ? 0 : static_cast<std::int32_t>(position);
}

// Truncates toward zero to 64 bits. A text too long for 64 bits wraps
// instead of overflowing the conversion.
std::int64_t TruncateTo64(double value) {
    constexpr double two63 = 9223372036854775808.0;
    constexpr double two64 = 18446744073709551616.0;
    value = std::trunc(value);
    if (value >= two63 || value < -two63) {
        value = std::fmod(value, two64);
        if (value >= two63)
            value -= two64;
        else if (value < -two63)
            value += two64;
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::int32_t HexTextToInt(std::string_view text) {
    // A digit worth 16^16 = 2^64 or more adds a multiple of 2^64, which wraps
    // to nothing, so only the last 16 digits count. Leaving the others out also
    // keeps the weights finite: 16^256 overflows a double, and a digit 0 times
    // that infinity would be NaN.
    constexpr std::size_t countedDigits = 16;
    if (text.size() > countedDigits)
        text.remove_prefix(text.size() - countedDigits);
    const std::size_t n = text.size();
    std::int64_t accumulator = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const double weight = std::pow(16.0, static_cast<double>(n - i));
        accumulator = TruncateTo64(DigitValue(text[i - 1]) * weight + static_cast<double>(accumulator));
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(accumulator)));
}
